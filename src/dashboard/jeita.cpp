#include "dashboard/jeita.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/console.h"
#include "dashboard/dashboard_rules.h"
#include "dashboard/ntc_temperature.h"
#include "dashboard/page_look.h"
#include "engine/tarvic.h"
#include "shell/custom_widgets.h"
#include "shell/field_formatter.h"
#include "shell/ui_mainwindow.h"
#include "shell/widget_factories.h"

namespace tarvic {

namespace {

QPointer<Ui_JEITA> the_page;

enum class entry_kind { temperature, voltage, current };

const QString entry_style =
    "QWidget { background-color: white; color: black; border: 1px solid black; }";
// A threshold that the chip may not take as meant: seen without hovering, the border as thin as
// the usual one so that the widest value still fits.
const QString doubtful_entry_style =
    "QWidget { background-color: #FFD966; color: black; border: 1px solid #C00000; }";
const QString unit_style = "QWidget { background-color: transparent; color: black; border: 0px; }";
const QString region_style =
    "QWidget { background-color: transparent; color: darkBlue; text-align: center; border: 1px "
    "solid white; }";
const QString charge_style = "QWidget { background-color: transparent; color: darkBlue; }";
const QString tag_style =
    "QWidget { background-color: lightGray; color: darkBlue; text-align: center; border: 1px "
    "solid black; }";

// The Li-ion family's JEITA charge-voltage range, for a map that does not tell its own.
constexpr axis_range liion_voltage_per_cell{3.8125, 4.2};

QString text_of(const std::string& s) {
    return QString::fromStdString(s);
}

std::string field_name(const char* prefix, int number) {
    return prefix + std::to_string(number);
}

// A box's layout: no margins, no spacing, its widgets centred.
template <typename Layout>
Layout* packed(QWidget* owner) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

// A caption keeps its font where its text fits; where the platform draws that font wider (the
// field names are as long as the box is wide), the size steps down until the name fits whole.
QLabel* fitted(QLabel* caption) {
    constexpr int border_room = 4;
    caption->setFont(
        font_fitting(caption->font(), caption->text(), caption->width() - border_room));
    return caption;
}

double round_to_thousandths(double v) {
    return std::round(v * 1000) / 1000;
}

// Axis ends in whole units, outwards. A per-cell bound that the format's arithmetic leaves a hair
// off its decimal value (4.2000000000000002) must not widen the axis by a whole volt.
double whole_below(double v) {
    return std::floor(std::round(v * 1e6) / 1e6);
}
double whole_above(double v) {
    return std::ceil(std::round(v * 1e6) / 1e6);
}

// The NTC temperature and the cell count, for whichever widget asks for them.
void store_page_field(const std::string& name, const value& v) {
    auto& state = custom_widgets();
    if (name == "cell_count") {
        if (v.is_number()) {
            state.gl_cell_count = static_cast<int>(v.as_real());
        } else if (v.is_text() && v.text() == "Unknown") {
            state.gl_cell_count = 0;
        }
    } else if (name == "thermistor_voltage") {
        if (const auto reading = temperature_reading_of(v)) {
            share_thermistor_reading(*reading);
        }
    }
}

// A line said over the chart's top edge while its cause lasts: an open thermistor (in place of
// the marker), thresholds out of order (under it). It spans the chart, centred over it, whatever
// width the chart takes.
class chart_notice : public QLabel {
  public:
    chart_notice(Scale_Graph& graph, const QString& name, const QString& text, int line)
        : QLabel(text, &graph), line_(line) {
        setObjectName(name);
        setFont(page_font("Arial", 11, true));
        setStyleSheet("QWidget { background-color: transparent; color: #FF0000; }");
        setAlignment(Qt::AlignCenter);
        span(graph.width());
        hide();
        graph.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            span(static_cast<QResizeEvent*>(event)->size().width());
        }
        return QLabel::eventFilter(watched, event);
    }

  private:
    static constexpr int line_height = 24;

    void span(int width) { setGeometry(0, 2 + line_ * line_height, width, line_height); }

    int line_;
};

QString celsius(double degrees) {
    return QString::number(degrees) + QChar(0x00B0) + "C";
}

}  // namespace

struct Ui_JEITA::jeita_entry {
    std::string field;
    entry_kind kind = entry_kind::temperature;
    QLineEdit* edit = nullptr;
    // Every widget that shows the field's tooltip.
    std::vector<QWidget*> tooltip_targets;
    QString help;  // the field's tooltip as the application hands it over
    double value = 0;
    bool received = false;  // whether the chip's value has come since the strip was built
    // Why the chip may not take the threshold it holds as meant (rich text); empty when sound.
    QString doubts;

    // The field's help, after the reasons of a doubt.
    void show_tooltip() const {
        for (QWidget* target : tooltip_targets) {
            target->setToolTip(doubts + help);
        }
    }
    // Marked while there are reasons, in a look seen without hovering.
    void mark(const QStringList& reasons) {
        QString now;
        for (const QString& reason : reasons) {
            now += "<p><b>" + reason.toHtmlEscaped() + "</b></p>";
        }
        if (now == doubts) {
            return;
        }
        doubts = now;
        edit->setStyleSheet(doubts.isEmpty() ? entry_style : doubtful_entry_style);
        show_tooltip();
    }
};

struct Ui_JEITA::region_strip {
    QWidget* holder = nullptr;  // the strip's grid, in row 0 of the page grid
    QGroupBox* box = nullptr;   // label_jeita
    // The cell count the strip was built for: its voltages while the chip reports 0 cells.
    int cell_count = 0;
    std::vector<QWidget*> widgets;
    std::map<std::string, std::unique_ptr<jeita_entry>> entries;
};

Ui_JEITA& Ui_JEITA::getInstance(write_path write_channel_list, const Tarvic* chip) {
    if (!the_page) {
        if (!chip) {
            throw std::invalid_argument("Ui_JEITA - Channel Group is required....!");
        }
        the_page = new Ui_JEITA(std::move(write_channel_list), *chip);
    }
    return *the_page;
}

Ui_JEITA::Ui_JEITA(write_path write_channel_list, const Tarvic& chip)
    : write_channel_list_(std::move(write_channel_list)), chip_(&chip) {
    setEnabled(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    setSizePolicy(policy);
    setMinimumSize(1024, 768);
    setMaximumSize(1920, 1080);
    setAccessibleDescription("");
    setObjectName("JEITA");
    gridLayout_JEITA = new QGridLayout(this);
    gridLayout_JEITA->setObjectName("gridLayout_JEITA");
    gridLayout_JEITA->setContentsMargins(0, 0, 0, 0);
    gridLayout_JEITA->setSpacing(0);
    bind_page_fields(*this);
}

Ui_JEITA::~Ui_JEITA() = default;

std::vector<QWidget*> Ui_JEITA::active_wgt_list() const {
    if (strips_.empty()) {
        return {const_cast<Ui_JEITA*>(this)};
    }
    return strips_.back()->widgets;
}

// The fields the page reads for itself, through the strip (or the page itself before there is
// one): the cell count, and the NTC temperature, so that the chart's marker follows the battery
// while the JEITA tab is shown and the Dashboard's thermometer is not read.
void Ui_JEITA::bind_page_fields(QWidget& widget) {
    auto& binding = add_method(widget);
    binding.subObjectDict = {{"cell_count", &widget}, {"thermistor_voltage", &widget}};
    binding.update_Message = store_page_field;
    binding.update_ToolTip = [](const std::string&, const QString&) {};
    binding.reset = [] {};
}

void Ui_JEITA::draw_00() {
    if (!strips_.empty()) {
        region_strip& earlier = *strips_.back();
        earlier.holder->hide();
        gridLayout_JEITA->removeWidget(earlier.holder);
    }
    auto strip = std::make_unique<region_strip>();
    strip->cell_count = custom_widgets().gl_cell_count;
    strip->holder = new QWidget(this);
    auto* grid = new QGridLayout(strip->holder);
    grid->setContentsMargins(0, 20, 0, 0);
    grid->setAlignment(Qt::AlignCenter);
    strip->box = Widget_GroupBox({.name = "label_jeita",
                                  .width = 1004,
                                  .height = 200,
                                  .font = page_font("Copperplate Gothic Bold", 14, true),
                                  .alignment = Qt::AlignCenter,
                                  .style_sheet = "QWidget { background-color: transparent; }"},
                                 strip->holder);
    // 1004 wide where the page has room; on a narrower page (a window on a 1024 px screen) the
    // strip gives way down to what its boxes need, so that the page does not scroll sideways and
    // cut its right-hand end. Its holder keeps to the strip's width, so that where there is room
    // the page centres the strip and lines the chart's left edge up under it.
    strip->box->setMinimumWidth(0);
    strip->holder->setMaximumWidth(strip->box->maximumWidth());
    grid->addWidget(strip->box, 0, 0, Qt::AlignVCenter);
    bind_page_fields(*strip->box);
    strip->widgets.push_back(strip->box);

    auto* row = packed<QHBoxLayout>(strip->box);
    row->setContentsMargins(2, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
        row->addWidget(region_box(*strip, i));
        if (i < 6) {
            row->addWidget(temperature_box(*strip, i));
        }
    }
    gridLayout_JEITA->addWidget(strip->holder, 0, 0);
    strips_.push_back(std::move(strip));
}

// Region R(index + 1): its caption, then the "CHARGER OFF" tag (R1, R7) or its voltage and
// current boxes.
QGroupBox* Ui_JEITA::region_box(region_strip& strip, int index) {
    if (index < 0 || index > 6) {
        throw std::out_of_range("Ui_JEITA: region index " + std::to_string(index) +
                                " should be in range 0 to 6");
    }
    const QString region = "R" + QString::number(index + 1);
    auto* box = Widget_GroupBox({.name = "label_gb_" + region,
                                 .width = 80,
                                 .height = 200,
                                 .font = page_font("Arial", 11, true),
                                 .style_sheet = region_style},
                                strip.box);
    box->setFlat(true);
    auto* layout = packed<QVBoxLayout>(box);
    layout->addWidget(Widget_Label({.name = "label_" + region,
                                    .text = region,
                                    .width = 80,
                                    .height = 20,
                                    .font = page_font("Arial", 11, true),
                                    .alignment = Qt::AlignCenter,
                                    .style_sheet = centred_caption_style},
                                   box),
                      1);
    if (index == 0 || index == 6) {
        layout->addWidget(Widget_VLabel({.name = "label_tag_" + region,
                                         .text = "CHARGER OFF",
                                         .width = 76,
                                         .height = 125,
                                         .font = page_font("Courier New", 12, true),
                                         .alignment = Qt::AlignCenter,
                                         .style_sheet = tag_style},
                                        box));
        return box;
    }
    layout->addWidget(charge_box(strip, field_name("vcharge_jeita_", index + 1)), 1);
    layout->addWidget(charge_box(strip, field_name("icharge_jeita_", index + 1)));
    return box;
}

// One charge setting of a region: its caption above its entry and unit.
QGroupBox* Ui_JEITA::charge_box(region_strip& strip, const std::string& field) {
    const QString name = text_of(field);
    auto* box = Widget_GroupBox({.name = "label_gb_" + name,
                                 .width = 80,
                                 .height = 60,
                                 .font = page_font("Arial", 8),
                                 .style_sheet = charge_style},
                                strip.box);
    auto* layout = packed<QVBoxLayout>(box);
    layout->addWidget(fitted(Widget_Label({.name = "label_" + name,
                                           .text = name,
                                           .width = 80,
                                           .height = 60,
                                           .font = page_font("Arial", 8),
                                           .alignment = Qt::AlignCenter,
                                           .style_sheet = charge_style},
                                          box)));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    QLineEdit* edit = add_entry(strip, field, 55, "0.0");
    jeita_entry& e = *strip.entries.at(field);
    e.kind = field.starts_with("vcharge") ? entry_kind::voltage : entry_kind::current;
    e.tooltip_targets = {box, edit};
    widen_to_fit(*edit, widest_text(strip, e));
    row->addWidget(edit);
    row->addWidget(Widget_Label({.name = "label_unit_" + name,
                                 .text = e.kind == entry_kind::voltage ? "V" : "A",
                                 .width = 15,
                                 .height = 15,
                                 .font = page_font("Arial", 10),
                                 .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                 .style_sheet = unit_style},
                                box));
    return box;
}

// Threshold T(index + 1): its entry and unit above the threshold's line.
QGroupBox* Ui_JEITA::temperature_box(region_strip& strip, int index) {
    if (index < 0 || index > 5) {
        throw std::out_of_range("Ui_JEITA: threshold index " + std::to_string(index) +
                                " should be in range 0 to 5");
    }
    const std::string field = field_name("jeita_t", index + 1);
    const QString name = text_of(field);
    auto* box = Widget_GroupBox({.name = "label_gb_" + name,
                                 .text = " " + name + " ",
                                 .width = 60,
                                 .height = 180,
                                 .font = page_font("Arial", 11, true),
                                 .alignment = Qt::AlignCenter,
                                 .style_sheet = centred_caption_style},
                                strip.box);
    box->setFlat(true);
    auto* layout = packed<QVBoxLayout>(box);
    auto* row = packed<QHBoxLayout>(nullptr);
    row->setAlignment(Qt::AlignRight);
    layout->addLayout(row);
    QLineEdit* edit = add_entry(strip, field, 30, "0");
    auto* unit = Widget_Label({.name = "label_unit_" + name,
                               .text = QString(QChar(0x00B0)) + "C",
                               .width = 15,
                               .height = 15,
                               .font = page_font("Arial", 10),
                               .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                               .style_sheet = unit_style},
                              box);
    row->addWidget(edit);
    row->addWidget(unit);
    auto* line = Widget_Frame({.name = "frame_" + name, .width = 60, .height = 140}, 0, 2,
                              QFrame::VLine, QFrame::Plain, box);
    layout->addWidget(line);
    jeita_entry& e = *strip.entries.at(field);
    e.tooltip_targets = {box, edit, unit, line};
    widen_to_fit(*edit, widest_text(strip, e));
    return box;
}

// An entry of the field, listed as a display widget of the strip.
QLineEdit* Ui_JEITA::add_entry(region_strip& strip, const std::string& field, int width,
                               const QString& text) {
    auto* edit = Widget_TextEdit({.name = text_of(field),
                                  .text = text,
                                  .width = width,
                                  .height = 15,
                                  .font = page_font("Arial", 9),
                                  .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                  .style_sheet = entry_style},
                                 strip.box);
    auto e = std::make_unique<jeita_entry>();
    e->field = field;
    e->edit = edit;
    jeita_entry& made = *e;
    strip.entries[field] = std::move(e);
    strip.widgets.push_back(edit);
    bind_entry(strip, made);
    connect(edit, &QLineEdit::returnPressed, this, [this, &made] { commit(made); });
    return edit;
}

void Ui_JEITA::bind_entry(region_strip& strip, jeita_entry& e) {
    auto& binding = add_method(*e.edit);
    binding.subObjectDict = {{e.field, e.edit}};
    binding.update_Message = [this, &strip, &e](const std::string& name, const value& v) {
        if (name == e.field) {
            e.received = e.received || v.is_number();
            show_value(strip, e, v);
        }
    };
    binding.update_ToolTip = [&e](const std::string& name, const QString& text) {
        if (name == e.field) {
            e.help = text;
            e.show_tooltip();
        }
    };
    binding.reset = [this, &strip, &e] {
        show_value(strip, e, e.kind == entry_kind::temperature ? value(0) : value(0.0));
    };
}

// The widest text the entry may have to show: its field's whole range as the entry writes it
// (whole degrees; volts for the strip's cell count and amperes with 3 decimals).
QString Ui_JEITA::widest_text(const region_strip& strip, const jeita_entry& e) const {
    const double per_pack = e.kind == entry_kind::voltage ? std::max(strip.cell_count, 1) : 1;
    const int decimals = e.kind == entry_kind::temperature ? 0 : 3;
    return widest_field_text(*chip_, e.field, e.edit->font(), decimals, per_pack);
}

// The chip's value in the unit shown; the text follows unless the user is editing it. A value
// that is no number (a time-out handed on as it came) changes nothing.
void Ui_JEITA::show_value(const region_strip& strip, jeita_entry& e, const value& v) {
    if (!v.is_number()) {
        return;
    }
    const double chip_value = v.as_real();
    switch (e.kind) {
        case entry_kind::temperature:
            e.value = whole_degrees(chip_value);
            break;
        case entry_kind::voltage: {
            // While the chip reports no cells the pack voltage is shown for the count the strip
            // was built for, so that the entries and the chart's voltage axis still agree.
            const int cells = custom_widgets().gl_cell_count;
            e.value = round_to_thousandths(chip_value * (cells > 0 ? cells : strip.cell_count));
            break;
        }
        case entry_kind::current:
            e.value = round_to_thousandths(chip_value);
            break;
    }
    if (!e.edit->hasFocus()) {
        show_chip_value(e);
    }
}

void Ui_JEITA::show_chip_value(jeita_entry& e) {
    const QString text = e.kind == entry_kind::temperature ? QString::number(e.value)
                                                           : text_of(real_text(e.value));
    if (e.edit->text() != text) {
        e.edit->setText(text);
        e.edit->setCursorPosition(0);  // the start of a long number, not its end
    }
}

// Return in an entry. Temperatures and currents go to the write path as typed, which converts
// them through the field's format or refuses them on the status line; a pack voltage is written
// divided by the cell count. A text that is no number is refused there in the entry's words, and
// the entry shows the chip's value again at once rather than at the next batch. Whether a
// threshold is sound is judged on what the chip holds afterwards, not here.
void Ui_JEITA::commit(jeita_entry& e) {
    const std::string typed = e.edit->text().toStdString();
    const auto number = parse_decimal(typed);
    if (e.kind != entry_kind::voltage || !number) {
        store_channel_data(e.field, typed, e.edit);
        if (!number) {
            show_chip_value(e);
        }
        return;
    }
    const int cells = custom_widgets().gl_cell_count;
    if (cells <= 0) {
        const QString why =
            text_of(e.field) +
            ": the charger reports no cells now (cell count 0), so a pack voltage cannot be set "
            "per cell.";
        console::print("JEITA: nothing written. " + why.toStdString());
        e.edit->clearFocus();
        show_chip_value(e);
        emit warning(why);
        return;
    }
    store_channel_data(e.field, real_text(*number / cells), e.edit,
                       {.typed = typed, .unit = "V", .per_field_value = double(cells)});
}

// What the chip may not take as meant in a threshold as it holds it: a temperature beyond the
// thermistor's table, for which the chip gets only an extrapolated reading, and one out of order
// with a neighbour, so that a region between them holds no temperature. Only thresholds read
// since the strip was built are judged.
struct Ui_JEITA::threshold_doubt {
    std::optional<std::pair<double, double>> beyond;  // the table's span, when beyond it
    const jeita_entry* warmer_than = nullptr;         // the next threshold, when above it
    const jeita_entry* colder_than = nullptr;         // the previous threshold, when below it
};

Ui_JEITA::threshold_doubt Ui_JEITA::doubt_of(const region_strip& strip, int number) const {
    threshold_doubt doubt;
    const jeita_entry& e = *strip.entries.at(field_name("jeita_t", number));
    if (!e.received) {
        return doubt;
    }
    const auto span = field_formatter(*chip_, e.field).table_span();
    if (span && (e.value < span->first || e.value > span->second)) {
        doubt.beyond = span;
    }
    const auto received = [&](int other) -> const jeita_entry* {
        const auto found = strip.entries.find(field_name("jeita_t", other));
        return found != strip.entries.end() && found->second->received ? found->second.get()
                                                                       : nullptr;
    };
    if (const jeita_entry* next = received(number + 1); next && e.value > next->value) {
        doubt.warmer_than = next;
    }
    if (const jeita_entry* previous = received(number - 1); previous && e.value < previous->value) {
        doubt.colder_than = previous;
    }
    return doubt;
}

// The reasons as the entry's tooltip gives them, one sentence each, before the field's help.
QStringList Ui_JEITA::reasons(const jeita_entry& e, const threshold_doubt& doubt) {
    QStringList said;
    if (doubt.beyond) {
        said << QString(
                    "%1 lies beyond the thermistor's table, %2 to %3: the chip gets an "
                    "extrapolated reading.")
                    .arg(celsius(e.value))
                    .arg(doubt.beyond->first)
                    .arg(celsius(doubt.beyond->second));
    }
    for (const auto& [neighbour, side] : {std::pair{doubt.colder_than, "colder"},
                                          std::pair{doubt.warmer_than, "warmer"}}) {
        if (neighbour) {
            said << QString(
                        "%1 is %2 than %3 at %4: the thresholds rise from jeita_t1 to jeita_t6.")
                        .arg(celsius(e.value), side, text_of(neighbour->field),
                             celsius(neighbour->value));
        }
    }
    return said;
}

// The same in a few words for the status line, "jeita_t1 999°C: beyond the thermistor's table
// (-40 to 150°C), warmer than jeita_t2 (10°C)"; a pair out of order is told once, by the first
// of the two.
QString Ui_JEITA::status_words(const jeita_entry& e, const threshold_doubt& doubt) {
    QStringList said;
    if (doubt.beyond) {
        said << QString("beyond the thermistor's table (%1 to %2)")
                    .arg(doubt.beyond->first)
                    .arg(celsius(doubt.beyond->second));
    }
    if (doubt.warmer_than) {
        said << QString("warmer than %1 (%2)")
                    .arg(text_of(doubt.warmer_than->field), celsius(doubt.warmer_than->value));
    }
    return said.isEmpty() ? QString() : text_of(e.field) + " " + celsius(e.value) + ": " +
                                            said.join(", ");
}

// The thresholds as the chip holds them, after every batch that read them, whoever wrote them:
// each doubtful entry is marked, with its reasons in its tooltip, until it is sound again; the
// status line is told once when the doubts begin or change, and told when they are over. Returns
// whether the thresholds are out of order.
bool Ui_JEITA::judge_thresholds(region_strip& strip) {
    QStringList told;
    bool out_of_order = false;
    for (int n = 1; n <= 6; ++n) {
        jeita_entry& e = *strip.entries.at(field_name("jeita_t", n));
        const threshold_doubt doubt = doubt_of(strip, n);
        e.mark(reasons(e, doubt));
        out_of_order = out_of_order || doubt.warmer_than;
        if (const QString words = status_words(e, doubt); !words.isEmpty()) {
            told << words;
        }
    }
    const QString doubts = told.join("; ");
    if (doubts != told_doubts_) {
        if (doubts.isEmpty()) {
            emit warning_over(told_doubts_);
        } else {
            console::print("JEITA: " + doubts.toStdString());
            emit warning(doubts);
        }
        told_doubts_ = doubts;
    }
    return out_of_order;
}

void Ui_JEITA::store_channel_data(const std::string& field, const std::string& text,
                                  QWidget* widget, const entered_value& entered) {
    if (widget) {
        widget->clearFocus();
    }
    if (write_channel_list_) {
        write_channel_list_(field, text, entered);
    }
}

void Ui_JEITA::sync_chip_object(const Tarvic* chip) {
    chip_ = chip;
}

axis_range Ui_JEITA::voltage_per_cell() const {
    try {
        const auto range = field_formatter(*chip_, "vcharge_jeita_2").shown_range();
        if (range && range->first < range->second) {
            return {range->first, range->second};
        }
    } catch (const std::exception&) {
        // A map without the field, or without its format: the Li-ion bounds serve.
    }
    return liion_voltage_per_cell;
}

void Ui_JEITA::draw_10() {
    if (Scale_Graph* earlier = graph_jeita()) {
        earlier->hide();
        gridLayout_JEITA->removeWidget(earlier);
    }
    const int cells = std::max(custom_widgets().gl_cell_count, 1);
    const axis_range per_cell = voltage_per_cell();
    const QString degrees = QString(QChar(0x00B0)) + "C";
    auto* graph = new Scale_Graph(
        {.name = "graph_jeita",
         .label = "",
         .x_range = temperature_range,
         .y_left_range = {whole_below(per_cell.low * cells), whole_above(per_cell.high * cells)},
         .y_right_range = {whole_below(current_range.low), whole_above(current_range.high)},
         .x_label = {"Temperature", degrees},
         .y_left_label = {"Voltage", "V"},
         .y_right_label = {"Current", "A"},
         .fnt_sz = 8,
         .width = 1000,
         .height = 550,
         .frame = QFrame::NoFrame},
        this);
    // 1000 wide where the page has room; on a narrower page it takes the width there is. The page
    // scrolls down to the rest of its height.
    graph->setMinimumWidth(Scale_Graph::smallest_readable.width());
    gridLayout_JEITA->addWidget(graph, 1, 0);
    graphs_.push_back(graph);
    thermistor_notice_ =
        new chart_notice(*graph, "label_thermistor_open", open_thermistor_notice, 0);
    order_notice_ = new chart_notice(
        *graph, "label_thresholds_out_of_order",
        "The thresholds are out of order: the chart draws them as the chip holds them.", 1);
}

std::vector<double> Ui_JEITA::values(const std::string& prefix, int first, int last) const {
    std::vector<double> found;
    for (int n = first; n <= last; ++n) {
        found.push_back(value_of(field_name(prefix.c_str(), n)));
    }
    return found;
}

// Thresholds out of order are drawn as the chip holds them, so the staircases run back where
// they are: a chart put in order would show a profile that the chip does not have. The chart
// says why its line runs back, and the marked entries say which thresholds.
void Ui_JEITA::draw_graph_jeita() {
    Scale_Graph* graph = graph_jeita();
    if (!graph || strips_.empty()) {
        return;
    }
    order_notice_->setVisible(judge_thresholds(*strips_.back()));
    const auto thresholds = values("jeita_t", 1, 6);
    const auto voltages = values("vcharge_jeita_", 2, 6);
    const auto currents = values("icharge_jeita_", 2, 6);
    const QList<double> t(thresholds.begin(), thresholds.end());
    graph->draw_JEITA_Charge_Voltage_Curve(t, QList<double>(voltages.begin(), voltages.end()),
                                           "#FF0000", 3);

    const axis_range x = graph->x_range();
    const axis_range right = graph->y_right_range();
    QList<double> current_x{x.low};
    current_x.append(t);
    current_x.append(x.high);
    QList<double> current_y{right.low};
    current_y.append(QList<double>(currents.begin(), currents.end()));
    current_y.append(right.low);
    graph->draw_JEITA_Charge_Current_Curve(current_x, current_y, "#0000FF", 3);

    // An open thermistor gives no temperature to mark: the chart says so instead.
    const std::optional<int> ntc = shared_ntc_temperature();
    if (ntc) {
        const axis_range left = graph->y_left_range();
        graph->draw_JEITA_Current_Temperature(*ntc, {left.low, left.high}, "#006600", 3);
    }
    thermistor_notice_->setVisible(!ntc);
}

QGroupBox* Ui_JEITA::label_jeita() const {
    return strips_.empty() ? nullptr : strips_.back()->box;
}

QLineEdit* Ui_JEITA::entry(const std::string& field) const {
    if (strips_.empty()) {
        return nullptr;
    }
    const auto& entries = strips_.back()->entries;
    const auto found = entries.find(field);
    return found == entries.end() ? nullptr : found->second->edit;
}

double Ui_JEITA::value_of(const std::string& field) const {
    if (strips_.empty()) {
        return 0;
    }
    const auto& entries = strips_.back()->entries;
    const auto found = entries.find(field);
    return found == entries.end() ? 0 : found->second->value;
}

jeita_page* jeita_tab(Ui_MainWindow& window, const Tarvic& chip) {
    return &Ui_JEITA::getInstance(
        [&window](const std::string& field, const std::string& text, const entered_value& entered) {
            window.write_channel_list(field, text, entered);
        },
        &chip);
}

}  // namespace tarvic
