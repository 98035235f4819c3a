#include "shell/ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "browser/elided_label.h"
#include "browser/logger_switches.h"
#include "core/console.h"
#include "core/handover.h"
#include "core/text.h"
#include "engine/tarvic.h"
#include "link/evb7315_connect.h"
#include "link/serial_port.h"
#include "shell/custom_widgets.h"
#include "shell/gui_application.h"
#include "shell/window_fit.h"
#include "shell/worker_round_trip.h"

namespace tarvic {

namespace {

constexpr QSize max_size(1940, 1140);
constexpr QSize central_minimum(1080, 820);
constexpr QSize tab_widget_minimum(1040, 760);

QString text_of(const std::string& s) {
    return QString::fromStdString(s);
}

char family_letter() {
    const std::string code = board_edition();
    return code.empty() ? '\0' : code.front();
}

std::string board_port_name() {
    const auto port = custom_widgets().gl_board_info->port();
    return port ? port->name() : std::string();
}

std::string assembly_letter(const std::string& edition) {
    const auto& letters = demoboard_variants();
    const auto found = letters.find(edition);
    return found == letters.end() ? std::string("?") : found->second;
}

// A page in its tab. Where the window has room for the page's fixed minimum, the page keeps it and
// fills the tab as if nothing were around it. On a smaller window (a laptop's screen) the page asks
// only for the room its content needs, and scrolls where that is more than the window has: a fixed
// minimum beyond its content would slide the whole page sideways as the focus moves to a widget on
// its right, cutting what stands at its left.
//
// The area follows the focus as Tab moves it to a widget of the page. The focus also moves on, out
// of the page, when the user leaves it for another tab: QScrollArea would then scroll to the widget
// that had the focus, and the page would come back scrolled sideways. It scrolls only to a widget
// of its own that takes the focus.
class page_scroll_area : public QScrollArea {
  public:
    explicit page_scroll_area(QWidget* page) : fixed_minimum_(page->minimumSize()) {
        setObjectName(page->objectName() + "_scroll");
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);  // no tab stop of its own: it follows the focused widget
        setWidgetResizable(true);
        setWidget(page);
        // The page's background stays the tab's, as without the scroll area.
        viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
    }

    void fit_window(bool window_smaller) {
        widget()->setMinimumSize(window_smaller ? QSize(0, 0) : fixed_minimum_);
    }

  protected:
    bool focusNextPrevChild(bool next) override {
        if (!QWidget::focusNextPrevChild(next)) {
            return false;
        }
        QWidget* focused = QApplication::focusWidget();
        if (focused && isAncestorOf(focused)) {
            ensureWidgetVisible(focused);
        }
        return true;
    }

  private:
    QSize fixed_minimum_;
};

// What a typed value beyond its field's range became, in the unit the entry takes it in and
// short enough to be read whole on the status line at the window's own width:
// "14.4 is too high: the highest, 12.61 V/block, written".
QString clamped_write_text(const field_formatter& item, const std::string& typed,
                           const value& written_raw, const entered_value& entered) {
    const value written = item.format(written_raw, false);
    std::string shown = to_text(written);
    std::string side = "out of range: the nearest";
    if (written.is_number()) {
        const double end = written.as_real();
        shown = to_text(std::round(end * entered.per_field_value * 100) / 100);
        if (const auto range = item.shown_range()) {
            const bool high = std::abs(end - range->second) <= std::abs(end - range->first);
            side = high ? "too high: the highest" : "too low: the lowest";
        }
    }
    const std::string units = entered.unit.empty() ? item.units() : entered.unit;
    const std::string as_typed = entered.typed.empty() ? typed : entered.typed;
    return QString::fromStdString(trimmed(as_typed) + " is " + side + ", " + shown +
                                  (units.empty() ? "" : " " + units) + ", written");
}

// A typed text that the field cannot take, named as the page names its entry and short enough to
// be read whole on the status line at the window's own width: "VIN HI ALERT limit: "abc" is not a
// number." The console keeps the conversion's own words.
QString refused_write_text(const std::string& name, const std::string& typed,
                           const entered_value& entered, const std::exception& failure) {
    const std::string entry = entered.entry.empty() ? name : entered.entry;
    const std::string as_typed = "\"" + (entered.typed.empty() ? typed : entered.typed) + "\"";
    if (!parse_decimal(typed)) {
        return QString::fromStdString(entry + ": " + as_typed + " is not a number.");
    }
    return QString::fromStdString(entry + ": cannot write " + as_typed + ": " + failure.what());
}

struct status_look {
    QString bar_style;
    QString text;
    QString label_style;
};

}  // namespace

Ui_MainWindow::Ui_MainWindow(GUI_Application& app, const Tarvic* chip, const page_factories& pages)
    : app_(app), chip_(chip), jeita_factory_(pages.jeita), logging_(new logger_switches(this)) {
    connect(this, &Ui_MainWindow::channel_data_ready, logging_,
            &logger_switches::receive_channel_data);
    build_frame();
    if (chip_) {
        build_tabs(pages);
    }
    centralWidget()->layout()->addWidget(tabWidget_A);
    fit_to_screen(screen()->availableGeometry());
    if (!chip_) {
        // The pass's own scan may have met the board's port held by another program.
        set_msg_StatusBar(no_board_status());
    }
    setAccessibleName("MainWindow");
    menuBar()->setAccessibleName("menuBar");
    statusBar()->setAccessibleName("statusBar");
    build_dialogs();
    tabWidget_A->setCurrentIndex(0);
    dump_folder_ = app_.paths().dump_dir;
}

Ui_MainWindow::~Ui_MainWindow() = default;

void Ui_MainWindow::build_frame() {
    setObjectName("MainWindow");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMaximumSize(max_size);
    setBaseSize(0, 0);
    setWindowTitle("Tarvic GUI - Orvane Inc.");
    setWindowIcon(QIcon(gl_image_OrvaneInc));
    setTabShape(QTabWidget::Rounded);

    auto* central = new QWidget(this);
    central->setObjectName("centralwidget");
    central->setMaximumSize(max_size);
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(central);
    grid->setObjectName("gridLayout_centralwidget");
    setCentralWidget(central);

    tabWidget_A = new QTabWidget(central);
    tabWidget_A->setObjectName("tabWidget_A");
    tabWidget_A->setMaximumSize(max_size);
    tabWidget_A->setTabShape(QTabWidget::Rounded);
    tabWidget_A->setElideMode(Qt::ElideMiddle);

    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBar");
    bar->setGeometry(0, 0, 1080, 31);
    setMenuBar(bar);
    build_menus();
    statusBar()->setObjectName("statusBar");
    statusBar()->setAutoFillBackground(false);
    statusBar()->setSizeGripEnabled(true);
    build_write_warning_box();
}

void Ui_MainWindow::fit_to_screen(const QRect& available) {
    const window_fit fit = main_window_fit(available.size(), usual_window_frame);
    pages_scroll_ = fit.pages_scroll;
    setMinimumSize(fit.minimum);
    centralWidget()->setMinimumSize(pages_scroll_ ? QSize(0, 0) : central_minimum);
    tabWidget_A->setMinimumSize(pages_scroll_ ? QSize(0, 0) : tab_widget_minimum);
    for (int i = 0; i < tabWidget_A->count(); ++i) {
        if (auto* area = dynamic_cast<page_scroll_area*>(tabWidget_A->widget(i))) {
            area->fit_window(pages_scroll_);
        }
    }
    resize(fit.initial);
}

QScrollArea* Ui_MainWindow::scrolling(QWidget* page) const {
    auto* area = new page_scroll_area(page);
    area->fit_window(pages_scroll_);
    return area;
}

QWidget* Ui_MainWindow::page_at(int index) const {
    auto* area = qobject_cast<QScrollArea*>(tabWidget_A->widget(index));
    return area ? area->widget() : nullptr;
}

QWidget* Ui_MainWindow::current_page() const {
    return page_at(tabWidget_A->currentIndex());
}

// Before the board's status, which stays in view beside it on every colour of the bar (green,
// orange, red, none).
void Ui_MainWindow::build_write_warning_box() {
    write_warning_ = write_warning_box(this);
    statusBar()->insertWidget(0, write_warning_);
    write_warning_timer_ = new QTimer(this);
    write_warning_timer_->setSingleShot(true);
    connect(write_warning_timer_, &QTimer::timeout, write_warning_, &QLabel::hide);
}

void Ui_MainWindow::build_tabs(const page_factories& pages) {
    if (pages.dashboard) {
        Dashboard = pages.dashboard(*this, *chip_, app_.worker());
        tabWidget_A->addTab(scrolling(Dashboard), "Dashboard");
    }
    if (board_recorded() && family_letter() != 'Y' && jeita_factory_) {
        add_jeita_tab(tabWidget_A->count());
    }
    if (pages.engineering) {
        Engineering = new QWidget;
        Engineering->setObjectName("Engineering");
        Engineering->setMinimumSize(1040, 760);
        Engineering->setMaximumSize(max_size);
        Engineering->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* grid = new QGridLayout(Engineering);
        grid->setObjectName("gridLayout_Engineering");
        engineeringGuiTabs = pages.engineering(*chip_);
        grid->addWidget(engineeringGuiTabs->widget);
        if (engineeringGuiTabs->connect_notices) {
            engineeringGuiTabs->connect_notices(
                this, [this](const std::string& text) { tell_user("Engineering", text); });
        }
        tabWidget_A->addTab(scrolling(Engineering), "Engineering");
    }
}

// The page's warnings share the status line with the warnings of its writes.
void Ui_MainWindow::add_jeita_tab(int index) {
    JEITA = jeita_factory_(*this, *chip_);
    tabWidget_A->insertTab(index, scrolling(JEITA), "JEITA");
    connect(JEITA, &jeita_page::warning, this, &Ui_MainWindow::show_write_warning);
    connect(JEITA, &jeita_page::warning_over, this, &Ui_MainWindow::withdraw_write_warning);
}

std::map<std::string, QWidget*> Ui_MainWindow::get_active_widget_list() const {
    std::map<std::string, QWidget*> merged;
    const auto* page = qobject_cast<const display_page*>(current_page());
    if (!page) {
        return merged;
    }
    for (QWidget* widget : page->active_wgt_list()) {
        if (const auto* binding = widget ? binding_of(*widget) : nullptr) {
            for (const auto& [name, shown_by] : binding->subObjectDict) {
                merged[name] = shown_by;
            }
        }
    }
    return merged;
}

const field_formatter* Ui_MainWindow::display_item(const std::string& name) {
    if (!chip_) {
        return nullptr;
    }
    auto found = formatters_.find(name);
    if (found == formatters_.end()) {
        std::unique_ptr<field_formatter> made;
        if (chip_->module().has_entry(name)) {
            made = std::make_unique<field_formatter>(*chip_, name);
        }
        found = formatters_.emplace(name, std::move(made)).first;
    }
    return found->second.get();
}

void Ui_MainWindow::add_display_item(const std::string& name, QWidget& widget) {
    const field_formatter* item = display_item(name);
    if (!item) {
        return;
    }
    display_item_list_.insert(name);
    try {
        if (auto* binding = binding_of(widget); binding && binding->update_ToolTip) {
            binding->update_ToolTip(name, item->tooltip());
        }
    } catch (const std::exception& failure) {
        report_once(name + " tooltip", failure);
    }
}

void Ui_MainWindow::write_channel_list(const std::string& name, const std::string& typed,
                                       const entered_value& entered) {
    if (!display_item_list_.contains(name)) {
        return;
    }
    // The warning in view was about the previous write.
    write_warning_timer_->stop();
    write_warning_->hide();
    try {
        const bool use_presets = name.find("vbat") != std::string::npos;
        const field_formatter& item = *display_item(name);
        const Tarvic::unformat_result converted = item.unformat_checked(typed, use_presets);
        emit request_write_channel_list({{name, converted.raw}});
        follow_page_write(name, entered.entry.empty() ? name : entered.entry);
        if (!converted.clamp_warning.empty()) {
            // The field's nearest end is written; the user learns what, not only the console.
            console::print(converted.clamp_warning);
            show_write_warning(clamped_write_text(item, typed, converted.raw, entered));
        }
    } catch (const std::exception& failure) {
        // Nothing is written; the user sees why on the status line, not only in the console.
        console::print("Traceback: cannot write \"" + typed + "\" to " + name + ": " +
                       failure.what());
        show_write_warning(refused_write_text(name, typed, entered, failure));
    }
}

// A write of the pages that the board refuses is told in the entry's words until the worker has
// gone past it: a call queued behind the write comes back after any failure the write reports.
void Ui_MainWindow::follow_page_write(const std::string& name, const std::string& entry) {
    background_worker* worker = app_.worker();
    if (!worker) {
        return;
    }
    page_write& write = page_writes_[name];
    write.entry = entry;
    ++write.waiting;
    call_on_worker(
        *worker, *this, [] { return value(); },
        [this, name](const call_outcome&) {
            const auto found = page_writes_.find(name);
            if (found != page_writes_.end() && --found->second.waiting == 0) {
                page_writes_.erase(found);
            }
        });
}

// The page that wrote the field shows again the value last read from the chip in place of the
// one typed, which the chip does not hold: while the data logger runs, no read comes to correct
// it.
void Ui_MainWindow::show_write_failure(const QString& name, const QString& message,
                                       const QString& reason) {
    const std::string field = name.toStdString();
    const auto page = page_writes_.find(field);
    if (page == page_writes_.end()) {
        show_write_warning(message);
        return;
    }
    show_write_warning(text_of(page->second.entry) + ": " + reason);
    if (const auto read = dump_cache_.find(field); read != dump_cache_.end()) {
        draw_value(field, read->second);
    }
}

bool Ui_MainWindow::edition_changed() {
    return board_recorded() && custom_widgets().gl_last_board_variant != board_edition();
}

// Ends the pass once so that the next one loads the new edition's map.
void Ui_MainWindow::end_for_new_edition() {
    if (ending_) {
        return;
    }
    ending_ = true;
    custom_widgets().gl_exit_code = 1;
    console::print("New Board variant found: " + board_edition());
    app_.end_event_loop(1);
}

void Ui_MainWindow::draw_channel_data(const channel_data_map& data) {
    if (pages_closed_) {
        return;  // a batch still under way when the user closed the window has nowhere to go
    }
    if (edition_changed()) {
        end_for_new_edition();
    }
    for (const auto& [name, raw] : data) {
        draw_value(name, raw);
    }
    if (board_recorded()) {
        if (family_letter() != 'Y') {
            draw_jeita();
        }
        read_smbalert();
    }
    // The Dashboard's and JEITA's widgets repaint themselves when what they show changes; asking
    // the whole page to repaint five times a second would redraw every gauge for nothing.
    QWidget* current = current_page();
    if (current && !qobject_cast<display_page*>(current)) {
        current->update();
    }
}

// One value: a failure is reported once per field and does not keep the others from showing.
void Ui_MainWindow::draw_value(const std::string& name, const value& raw) {
    try {
        const field_formatter* item = display_item(name);
        if (!item) {
            return;
        }
        const value formatted = item->format(raw, shown_with_presets(name));
        if (name == "cell_count") {
            const value count = item->format(raw, false);
            if (count.is_number()) {
                custom_widgets().gl_cell_count = static_cast<int>(count.as_real());
            }
        }
        // The status bar tells of an error object (a time-out as much as a board fault); the
        // page keeps showing what it showed last.
        if (formatted.is_absent() || formatted.is_error()) {
            return;
        }
        const auto shown_by = lst_wdgt_objs_dict.find(name);
        if (shown_by == lst_wdgt_objs_dict.end() || !shown_by->second) {
            return;
        }
        if (auto* binding = binding_of(*shown_by->second); binding && binding->update_Message) {
            binding->update_Message(name, formatted);
        }
    } catch (const std::exception& failure) {
        report_once(name, failure);
    }
}

void Ui_MainWindow::draw_jeita() {
    try {
        if (!JEITA && jeita_factory_ && chip_) {
            add_jeita_tab(1);
        }
        if (!JEITA) {
            return;
        }
        const int cells = custom_widgets().gl_cell_count;
        if (cells > 0 && cells != drawn_cell_count_) {
            drawn_cell_count_ = cells;
            JEITA->draw_00();
            JEITA->draw_10();
            if (current_page() == JEITA) {
                // The widget map still names the earlier strip: take the new one's at once, so
                // that its entries are read, fed and offered to the write path.
                app_.active_changed_CGui(tabWidget_A->currentIndex());
            }
        }
        if (tabWidget_A->tabText(tabWidget_A->currentIndex()) == "JEITA") {
            JEITA->draw_graph_jeita();
        }
    } catch (const std::exception& failure) {
        report_once("JEITA", failure);
    }
}

// The alert line is read on the worker's thread; its state comes back queued. One read waits
// at a time, so a slow board does not pile them up. A failed read shows nothing: the batch's own
// values already tell the status bar what failed.
void Ui_MainWindow::read_smbalert() {
    background_worker* worker = app_.worker();
    if (!Dashboard || !worker || !chip_ || smbalert_pending_) {
        return;
    }
    smbalert_pending_ = true;
    const Tarvic* chip = chip_;
    call_on_worker(
        *worker, *this,
        [chip, wanted = smbalert_wanted_] { return *wanted ? chip->SMBALERT() : value(); },
        [this](const call_outcome& line) {
            smbalert_pending_ = false;
            // Absent when the window closed before the worker came to the read.
            if (line.succeeded() && !line.result.is_absent() && Dashboard) {
                Dashboard->handle_active_SMBAlert(line.result.is_number() &&
                                                  line.result.as_real() != 0);
            }
        });
}

void Ui_MainWindow::report_once(const std::string& what, const std::exception& failure) {
    if (reported_failures_.insert(what).second) {
        console::print("Cannot show " + what + ": " + failure.what());
    }
}

void Ui_MainWindow::set_msg_StatusBar(const status_kind& kind) {
    handover::received();  // the refresh thread's scans report through Qt's queue
    if (!statusBar_label) {
        statusBar_label = new elided_label(this);  // board texts are never markup
        statusBar_label->setFont(QFont("Copperplate Gothic", 10, QFont::Normal));
        statusBar_label->setStyleSheet(
            "QWidget { background-color: transparent; background-repeat: no-repeat; color: "
            "black; }");
        // The rest of the bar beside the write warning, however wide the text: a text too long
        // for it is cut at a whole character with an ellipsis, not in the middle of a word.
        statusBar_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar_label->setFrameShadow(QFrame::Plain);
        statusBar_label->setFrameShape(QFrame::NoFrame);
        statusBar_label->setObjectName("statusBar_label");
        statusBar()->addWidget(statusBar_label, 1);
    }
    statusBar()->clearMessage();
    const QString orange =
        "QStatusBar { color: black; background-color: orange; text-align: left; }";
    // Named by the scan that met it; a later scan that freed it meanwhile leaves no board, and
    // its own status follows.
    const std::string busy_port = custom_widgets().gl_board_info->busy_port();
    status_look look;
    if (is_not_responding(kind)) {
        look = {orange,
                text_of("Found EVB7315 on " + board_port_name() +
                        " but the board is not responding. Ensure that the Tarvic is powered."),
                "QWidget {color: black} "};
    } else if (kind == port_busy_kind && !busy_port.empty()) {
        look = {orange,
                text_of("EVB7315 port " + busy_port +
                        " is in use by another program. Close that program: this window "
                        "connects once the port is free."),
                "QWidget {color: black} "};
    } else if (is_port_fault(kind) || kind == port_busy_kind) {
        look = {"QStatusBar { color: black; background-color: red; text-align: left; }",
                "No EVB7315 found. If a board is connected, try reconnecting or reprogramming "
                "through the Settings menu.",
                "QWidget {color: black} "};
    } else if (kind == generic_error_kind) {
        console::print("statusbar - Exception: " + kind);
    } else if (board_recorded() && std::string("KWY").find(family_letter()) != std::string::npos) {
        if (edition_changed()) {
            end_for_new_edition();
            return;
        }
        const std::string edition = board_edition();
        look = {"QStatusBar { color: white; background-color: #008000; text-align: left; }",
                text_of("Connected to EVB7315-" + assembly_letter(edition) + " (Tarvic-" + edition +
                        ") on " + board_port_name() + "."),
                "QWidget {color: white} "};
    }
    // A fault comes with every map while it lasts: only a change restyles and repaints, since a
    // style sheet set again polishes the whole bar again.
    const bool changed =
        statusBar_label->full_text() != look.text || statusBar()->styleSheet() != look.bar_style ||
        (!look.label_style.isEmpty() && statusBar_label->styleSheet() != look.label_style);
    custom_widgets().gl_last_board_status = kind;
    if (!changed) {
        return;
    }
    statusBar_label->set_full_text(look.text);
    statusBar()->setStyleSheet(look.bar_style);
    if (!look.label_style.isEmpty()) {
        statusBar_label->setStyleSheet(look.label_style);
    }
    statusBar()->repaint();
}

void Ui_MainWindow::show_write_warning(const QString& message) {
    // A label's size hint never falls below its minimum width: the width fixed for the warning
    // before would be taken for this one's whole width, and a short text would keep a long box.
    write_warning_->setMinimumWidth(0);
    write_warning_->set_full_text(message);
    fit_write_warning();
    write_warning_->show();
    write_warning_timer_->start(time_to_read(message));
}

void Ui_MainWindow::withdraw_write_warning(const QString& message) {
    if (write_warning_->full_text() == message) {
        write_warning_timer_->stop();
        write_warning_->hide();
    }
}

// The warning comes first, since it is about what the user just did and is there only for a
// while: its box takes the width of its whole text, up to three quarters of the window's, which
// holds every refusal and doubt whole at the window's width on a screen 1024 pixels wide. The
// board's status keeps the rest, at least a quarter: the bar's colour still tells the board's
// state, and a status text too long for its room ends with an ellipsis and is whole in its
// tooltip. A warning longer than its box is cut the same way.
void Ui_MainWindow::fit_write_warning() {
    write_warning_->setFixedWidth(std::min(write_warning_->whole_text_width(), width() * 3 / 4));
}

// The worker is closed next, and leaves the dumps that still wait unread.
void Ui_MainWindow::release() {
    released_ = true;
    for (const std::string& file : dumps_after_run_) {
        console::print("The new data asked for during the logger run are not written to " + file +
                       ": the application closed before they were read.");
    }
    close();
}

void Ui_MainWindow::close_pages() {
    for (QWidget* page :
         {static_cast<QWidget*>(Dashboard), static_cast<QWidget*>(JEITA), Engineering}) {
        if (page) {
            page->close();
            page->deleteLater();
        }
    }
    Dashboard = nullptr;
    JEITA = nullptr;
    Engineering = nullptr;
    engineeringGuiTabs.reset();
    lst_wdgt_objs_dict.clear();
    pages_closed_ = true;
}

void Ui_MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    *smbalert_wanted_ = false;
    if (released_) {
        return;
    }
    if (chip_) {
        close_pages();
    }
    app_.end_event_loop(0);
}

void Ui_MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    emit resize_main_window();
}

void Ui_MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fit_write_warning();
    emit resize_main_window();
}

void Ui_MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();  // swallowed: the window's own area does nothing on a click
}

}  // namespace tarvic
