// The Dashboard's timer cell: the two charge-phase timers of the board's family, each shown as
// the time that remains before it runs out, with a status text.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "dashboard/page_look.h"
#include "dashboard/ui_dashboard.h"
#include "engine/tarvic.h"
#include "shell/custom_widgets.h"
#include "shell/widget_factories.h"

namespace tarvic {

namespace {

const QString lcd_style = "QLCDNumber {color: #00FF00; background-color: #404040; }";
// Each status label starts with this red look. show_timer_status gives a timer that is not running
// the same colours.
const QString idle_status_style = "QWidget { background-color: transparent;  color: #FF0000; }";

// The text a display shows, kept beside it so that it can be read back; the display repaints
// only when its text changes.
void show_on(QLCDNumber* lcd, const QString& text) {
    // The text is compared with the one stored by the previous call, so a repeated count causes no
    // repaint. A null display is skipped.
    if (lcd && lcd->property("shown_text").toString() != text) {
        lcd->display(text);
        lcd->setProperty("shown_text", text);
    }
}

QLabel* label(const QString& name, const QString& text, int width, int height, const QFont& font,
              Qt::Alignment alignment, const QString& style) {
    widget_options o;
    o.name = name;
    o.text = text;
    o.width = width;
    o.height = height;
    o.font = font;
    o.alignment = alignment;
    o.style_sheet = style;
    return Widget_Label(o);
}

QLCDNumber* display(const QString& name, int digits, int width) {
    widget_options o;
    o.name = name;
    o.width = width;
    o.height = 75;
    o.style_sheet = lcd_style;
    return Widget_LCD(o, digits);
}

// The cast truncates toward zero, so 59.9 becomes 59.
long count_of(const value& v) {
    return static_cast<long>(v.as_real());
}

// Whether the map gives a timer's maximum of 0 a preset (such as cvtimer_disabled): there 0 turns
// the timer off, where elsewhere it leaves the timer no time.
bool names_a_maximum_of_zero(const Tarvic& chip, const std::string& maximum) {
    if (!chip.module().has_entry(maximum)) {
        return false;
    }
    const auto entry = chip.entry(maximum);
    // A single preset with the value 0 is enough; the other presets do not matter.
    return std::ranges::any_of(entry->presets, [](const preset& p) { return p.value == 0; });
}

}  // namespace

// Must run before draw_22, which reads the vocabulary set here. With no board recorded the
// vocabulary stays empty and no timers are drawn.
void Ui_Dashboard::draw_22_reset() {
    timers.reset();
    if (board_recorded()) {
        timers = timer_vocabulary_for(board_edition());
    }
    first_timer_off_at_zero_ = timers && names_a_maximum_of_zero(*chip_, timers->first_maximum);
    // Until attach_first_timer's handler stores a maximum, a max_cv of 0 must not be read as
    // disabled.
    first_maximum_received_ = false;
    for (QWidget* made : std::initializer_list<QWidget*>{
             label_D_CV, label_D_CV_TM, lcd_D_CV_HMS, label_D_CV_HR, label_D_CV_MN, label_D_CV_SC,
             label_D_CT, label_D_CT_TM, lcd_D_CT_DY, lcd_D_CT_HM, label_D_CT_DY, label_D_CT_HR,
             label_D_CT_MN}) {
        if (made) {
            // deleteLater waits for the event loop, so an event already queued for the widget
            // never reaches a freed object.
            made->deleteLater();
        }
    }
    // Nulled so that draw_Tools attaches no timer and show_first_timer_status returns early until
    // draw_timer makes new widgets.
    label_D_CV = label_D_CV_TM = label_D_CV_HR = label_D_CV_MN = label_D_CV_SC = nullptr;
    label_D_CT = label_D_CT_TM = label_D_CT_DY = label_D_CT_HR = label_D_CT_MN = nullptr;
    lcd_D_CV_HMS = lcd_D_CT_DY = lcd_D_CT_HM = nullptr;
}

void Ui_Dashboard::draw_22() {
    timer_grid_ = new QGridLayout;
    // The layout fills row 2, column 2 of the page grid even when no timer is drawn.
    grid_->addLayout(timer_grid_, 2, 2);
    const std::string edition = board_edition();
    // The empty check comes first, so front() is never read from an empty edition. Only editions
    // starting with K, W or Y get timers.
    if (!timers || !board_recorded() || edition.empty() ||
        std::string("KWY").find(edition.front()) == std::string::npos) {
        return;
    }
    draw_timer(*timer_grid_, 0, false);
    draw_timer(*timer_grid_, 1, true);
}

void Ui_Dashboard::draw_timer(QGridLayout& grid, int row, bool second) {
    const timer_vocabulary& words = *timers;
    // Stacks the caption and status row, the displays row and the units row in one column. The
    // widgets made are then stored in the members of the timer chosen by second.
    auto* column = new QVBoxLayout;

    auto* top = new QHBoxLayout;
    QLabel* caption =
        label(second ? "label_D_CT" : "label_D_CV",
              (second ? words.second_caption : words.first_caption) + ":", 120, 20,
              page_font("Copperplate Gothic Bold", 10), Qt::AlignLeft, label_caption_style);
    QLabel* status =
        label(second ? "label_D_CT_TM" : "label_D_CV_TM", second ? "Disabled" : "Not Active", 200,
              20, page_font("Copperplate Gothic Bold", 11), Qt::AlignLeft, idle_status_style);
    top->addWidget(caption);
    top->addWidget(status);
    column->addLayout(top);

    auto* displays = new QHBoxLayout;
    const std::string& field = second ? words.second_field : words.first_field;
    QLCDNumber* shown = nullptr;
    // A second timer on a board that is not lead-acid gets a 2-digit days display and a 5-digit
    // display. Every other case gets a single 8-digit display.
    if (second && !words.lead_acid()) {
        lcd_D_CT_DY = display("lcd_days_tchargetimer", 2, 100);
        displays->addWidget(lcd_D_CT_DY);
        shown = display(QString::fromStdString(field), 5, 210);
    } else {
        shown = display(QString::fromStdString(field), 8, 320);
    }
    displays->addWidget(shown);
    column->addLayout(displays);

    auto* units = new QHBoxLayout;
    const QString first_units[3] = {"Hrs", "Mins", "Secs"};
    // The first timer always reads Hrs, Mins, Secs. The second reads three units from the
    // vocabulary.
    const QString* unit_texts = second ? words.second_units : first_units;
    const char* unit_names[2][3] = {{"label_D_CV_HR", "label_D_CV_MN", "label_D_CV_SC"},
                                    {"label_D_CT_DY", "label_D_CT_HR", "label_D_CT_MN"}};
    const int widths[3] = {105, 110, 105};
    QLabel* made_units[3];
    for (int i = 0; i < 3; ++i) {
        made_units[i] =
            label(unit_names[second][i], unit_texts[i], widths[i], 15,
                  page_font("Copperplate Gothic", 10), Qt::AlignHCenter, label_caption_style);
        units->addWidget(made_units[i]);
    }
    column->addLayout(units);
    grid.addLayout(column, row, 0);

    if (second) {
        label_D_CT = caption;
        label_D_CT_TM = status;
        lcd_D_CT_HM = shown;
        label_D_CT_DY = made_units[0];
        label_D_CT_HR = made_units[1];
        label_D_CT_MN = made_units[2];
        // While this maximum is 0, the second timer's handler shows disabled on each count.
        max_charge = 0;
        join(*shown, {words.second_field, words.second_maximum});
    } else {
        label_D_CV = caption;
        label_D_CV_TM = status;
        lcd_D_CV_HMS = shown;
        label_D_CV_HR = made_units[0];
        label_D_CV_MN = made_units[1];
        label_D_CV_SC = made_units[2];
        // A max_cv of 0 alone does not disable the first timer, because first_maximum_received_
        // stays false.
        max_cv = 0;
        join(*shown, {words.first_field, words.first_maximum});
    }
}

void Ui_Dashboard::show_timer_status(QLabel& status, const QString& text, bool running) {
    // Callers pair each text with a single running value, so an unchanged text means no restyling
    // is needed.
    if (status.text() == text) {
        return;  // restyling only when the status changes
    }
    status.setText(text);
    status.setStyleSheet(running ? flag_caption_style
                                 : "QWidget { color: #FF0000; background-color: transparent; }");
    status.setFont(running ? page_font("Copperplate Gothic", 11)
                           : page_font("Copperplate Gothic Bold", 11));
}

// A maximum of 0 that the map names turns the timer off; before any maximum has arrived the
// status follows the charger alone.
void Ui_Dashboard::show_first_timer_status() {
    // attach_label calls this on every charger update, even when no timer is drawn.
    if (!label_D_CV_TM || !timers) {
        return;
    }
    // A 0 maximum on a map with a 0 preset shows disabled. The same 0 without such a preset falls
    // through to the charger's states.
    if (first_maximum_received_ && max_cv == 0 && first_timer_off_at_zero_) {
        show_timer_status(*label_D_CV_TM, timer_disabled_text, false);
        return;
    }
    const bool running =
        first_timer_counts(*timers, label_value("charger_state"), label_value("charge_status"));
    show_timer_status(*label_D_CV_TM, running ? timer_running_text : timer_idle_text, running);
}

void Ui_Dashboard::attach_first_timer() {
    // Copied, so the handlers keep their field names after draw_22_reset empties timers.
    const timer_vocabulary words = *timers;
    auto& binding = add_method(*lcd_D_CV_HMS);
    binding.update_Message = [this, words](const std::string& name, const value& v) {
        if (!v.is_number()) {
            return;  // a count it cannot show leaves the display as it is
        }
        if (name == words.first_field) {
            // The count is measured against the max_cv of that moment. A maximum that arrives
            // later only takes effect with the next count.
            show_on(lcd_D_CV_HMS, hms_text(remaining_count(max_cv, count_of(v))));
        } else if (name == words.first_maximum) {
            max_cv = count_of(v);
            first_maximum_received_ = true;
            show_first_timer_status();
        }
    };
    binding.update_ToolTip = [this, words](const std::string& name, const QString& text) {
        if (name == words.first_field) {
            lcd_D_CV_HMS->setToolTip(text);
        }
    };
    binding.reset = [this, words] {
        // Sends a count of 0 through the handler above, leaving max_cv and the status unchanged.
        binding_of(*lcd_D_CV_HMS)->update_Message(words.first_field, value(0));
    };
}

void Ui_Dashboard::attach_second_timer() {
    const timer_vocabulary words = *timers;
    auto& binding = add_method(*lcd_D_CT_HM);
    // Unlike the first timer, the status is decided on each count, and a 0 maximum disables the
    // timer whatever presets the map has.
    binding.update_Message = [this, words](const std::string& name, const value& v) {
        if (!v.is_number()) {
            return;
        }
        if (name == words.second_field) {
            if (max_charge == 0) {
                show_timer_status(*label_D_CT_TM, timer_disabled_text, false);
            } else {
                const bool running = second_timer_counts(words, label_value("charger_state"));
                show_timer_status(*label_D_CT_TM, running ? timer_running_text : timer_idle_text,
                                  running);
            }
            const long remaining = remaining_count(max_charge, count_of(v));
            // Lead-acid boards show h:m:s on one display. Other boards split the time between the
            // days display and the second display.
            if (words.lead_acid()) {
                show_on(lcd_D_CT_HM, hms_text(remaining));
            } else {
                show_on(lcd_D_CT_DY, days_text(remaining));
                show_on(lcd_D_CT_HM, hm_text(remaining));
            }
        } else if (name == words.second_maximum) {
            // Only stored here; the display and status change with the next count.
            max_charge = count_of(v);
        }
    };
    binding.update_ToolTip = [this, words](const std::string& name, const QString& text) {
        if (name == words.second_field) {
            lcd_D_CT_HM->setToolTip(text);
            // Null on lead-acid boards.
            if (lcd_D_CT_DY) {
                lcd_D_CT_DY->setToolTip(text);
            }
        }
    };
    binding.reset = [this, words] {
        binding_of(*lcd_D_CT_HM)->update_Message(words.second_field, value(0));
    };
}

}  // namespace tarvic
