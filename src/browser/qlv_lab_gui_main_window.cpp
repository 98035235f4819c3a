/*
 * Builds the register browser's main window and relays between its tab group and the worker: the
 * tabs' requests leave through the window's own signals, and each channel-data answer is merged
 * into cached_ before it is passed on to the logger switches and the tabs. The file commands share
 * one path, on_chosen_file and then run_reported, so a cancelled dialog does nothing and any
 * std::exception becomes a report. The tabs are wired in only by set_passive_observer_mode(false).
 * The window's flash is a pink background whose alpha property an animation fades out.
 */
#include "browser/qlv_lab_gui_main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "browser/browser_log.h"
#include "browser/display_item_group.h"
#include "browser/dump_file.h"
#include "browser/elided_label.h"
#include "browser/gui_config_file.h"
#include "browser/logger_switches.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "browser/window_place.h"
#include "core/handover.h"
#include "engine/tarvic.h"

namespace tarvic {

namespace {

// These are Qt file-dialog filters, separated by ";;". The first one is selected when the dialog
// opens, so the dialog lists .guicfg or .txt files to begin with.
const QString config_filter = "Gui Configuration files (*.guicfg);;All files (*.*);;XML files (*.xml)";
const QString dump_filter = "Text Files (*.txt);;All files (*.*)";
// The Read All action and keyPressEvent share this one key sequence, so the two cannot drift
// apart.
const QKeySequence read_all_keys(Qt::CTRL | Qt::Key_R);

}  // namespace

qlv_lab_gui_main_window::qlv_lab_gui_main_window(const Tarvic& chip, const QString& title,
                                                 QWidget* parent)
    : QMainWindow(parent),
      chip_(chip),
      title_(title),
      tabs_(new tab_group(chip, this)),
      switches_(new logger_switches(this)),
      write_warning_(write_warning_box(this)),
      file_notice_(new elided_label(this, Qt::ElideMiddle)),  // keeps the file's name
      file_notice_timer_(new QTimer(this)),
      flash_(new QPropertyAnimation(this, "alpha", this)) {
    // set_alpha's style sheet selects the window by this object name; without it the flash would
    // colour nothing.
    setObjectName("qlv_lab_gui_main_window");
    setCentralWidget(tabs_);
    // As wide as its text, or as the bar where the text is longer, which it then elides.
    write_warning_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(write_warning_, 1);
    // What the warning told was about the write before.
    connect(this, &qlv_lab_gui_main_window::request_write_channel_list, write_warning_,
            &QWidget::hide);
    file_notice_->setObjectName("statusBar_file_notice");
    file_notice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    file_notice_->hide();
    statusBar()->addWidget(file_notice_, 1);
    file_notice_timer_->setSingleShot(true);
    connect(file_notice_timer_, &QTimer::timeout, file_notice_, &QWidget::hide);
    // Each flash fades alpha from 255 to 0 over 3.5 s; OutCirc takes off most of the colour early
    // and then clears the rest slowly.
    flash_->setDuration(3500);
    flash_->setStartValue(255);
    flash_->setEndValue(0);
    flash_->setEasingCurve(QEasingCurve::OutCirc);
    // The logger switches get every relayed map from the start; the tabs are fed only once
    // set_passive_observer_mode(false) connects them.
    connect(this, &qlv_lab_gui_main_window::channel_data_ready, switches_,
            &logger_switches::receive_channel_data);
    connect(this, &qlv_lab_gui_main_window::tab_use_write_presets, tabs_,
            &tab_group::emit_use_write_presets);
    connect(this, &qlv_lab_gui_main_window::tab_user_read_presets, tabs_,
            &tab_group::emit_use_read_presets);
    connect(this, &qlv_lab_gui_main_window::tab_flash_on_change, tabs_,
            &tab_group::emit_flash_on_change);
    connect(this, &qlv_lab_gui_main_window::change_font_size, tabs_,
            &tab_group::emit_change_font_size);
    connect(tabs_, &tab_group::notice, this,
            [this](const QString& text) { report(text.toStdString()); });
    build_menus();
    // The window starts at 800 by 600 at (300, 150); a configuration loaded afterwards may give it
    // its stored size.
    resize(800, 600);
    place_window_at(*this, QPoint(300, 150));
    activateWindow();
    raise();
}

void qlv_lab_gui_main_window::build_menus() {
    build_file_menu();
    build_tab_menu();
}

void qlv_lab_gui_main_window::build_file_menu() {
    QMenu* file = menuBar()->addMenu("File");
    file->addAction("Open...", QKeySequence(Qt::CTRL | Qt::Key_O), this,
                    &qlv_lab_gui_main_window::open_file);
    file->addAction("Save As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                    &qlv_lab_gui_main_window::save_file_as);
    file->addAction("Save Default", QKeySequence(Qt::CTRL | Qt::Key_S), this,
                    &qlv_lab_gui_main_window::save_default);
    file->addSeparator();
    file->addAction("Dump Cached Data...", this, &qlv_lab_gui_main_window::dump_cached_data);
    file->addAction("Dump New Data...", this, &qlv_lab_gui_main_window::dump_new_data);
    file->addSeparator();
    // Close goes through closeEvent, whose close_main the application object wires to its loop and
    // to the worker.
    file->addAction("Close", QKeySequence(Qt::CTRL | Qt::Key_Q), this, &QWidget::close);
}

void qlv_lab_gui_main_window::build_tab_menu() {
    QMenu* tab = menuBar()->addMenu("Tab");
    // Each pair of entries emits one signal, with true or false, and the constructor forwards that
    // signal to the tab group.
    tab->addAction("Use Write Presets", this, [this] { emit tab_use_write_presets(true); });
    tab->addAction("Don't Use Write Presets", this, [this] { emit tab_use_write_presets(false); });
    tab->addSeparator();
    tab->addAction("Use Read Presets", this, [this] { emit tab_user_read_presets(true); });
    tab->addAction("Don't Use Read Presets", this, [this] { emit tab_user_read_presets(false); });
    tab->addSeparator();
    tab->addAction("Flash on Change", this, [this] { emit tab_flash_on_change(true); });
    tab->addAction("Don't Flash on Change", this, [this] { emit tab_flash_on_change(false); });
    tab->addSeparator();
    tab->addAction("Increase Font Size", QKeySequence(Qt::CTRL | Qt::Key_Plus), this,
                   [this] { emit change_font_size(1); });
    tab->addAction("Decrease Font Size", QKeySequence(Qt::CTRL | Qt::Key_Minus), this,
                   [this] { emit change_font_size(-1); });
    tab->addSeparator();
    // The views answer Ctrl+R themselves while they have the focus; the window answers it
    // otherwise (keyPressEvent), so the menu only shows the keys.
    QAction* read_all = tab->addAction("Read All", this, &qlv_lab_gui_main_window::read_all);
    read_all->setShortcut(read_all_keys);
    read_all->setShortcutContext(Qt::WidgetShortcut);
}

void qlv_lab_gui_main_window::read_all() {
    // With no active tab, nothing is read.
    if (tab_view* view = tabs_->active_tab()) {
        view->group()->request_read_all();
    }
}

void qlv_lab_gui_main_window::set_passive_observer_mode(bool passive) {
    // The throw comes before any connect, so the window is left unchanged and the application
    // object can release it and rethrow.
    if (passive) {
        throw std::logic_error("Passive observer mode not supported in this version.");
    }
    connect(tabs_, &tab_group::request_read_channel_list, this,
            &qlv_lab_gui_main_window::request_read_channel_list);
    connect(tabs_, &tab_group::request_write_channel_list, this,
            &qlv_lab_gui_main_window::request_write_channel_list);
    connect(this, &qlv_lab_gui_main_window::channel_data_ready, tabs_,
            &tab_group::receive_channel_data);
    setWindowTitle(title_);
    connect(this, &qlv_lab_gui_main_window::resize_main_window, tabs_,
            &tab_group::resize_main_window_slot);
    // A continuous read that the settings file switched on asked for its first read before
    // anything carried it; it asks again now.
    if (tab_view* active = tabs_->active_tab()) {
        active->wake();
    }
}

void qlv_lab_gui_main_window::show_write_failure(const QString& name, const QString& message) {
    handover::received();  // from the worker, through Qt's queue
    tabs_->show_write_failure(name, message);
    write_warning_->set_full_text(message);
    write_warning_->setMaximumWidth(write_warning_->whole_text_width());
    write_warning_->show();
}

void qlv_lab_gui_main_window::receive_channel_data(const channel_data_map& data) {
    handover::received();  // the worker's answers come through Qt's queue
    // The map is merged, not swapped in: a map with only some fields updates those entries and
    // keeps the rest. For example, a cache of {A:1, B:2} plus {B:5} gives {A:1, B:5}.
    for (const auto& [name, v] : data) {
        cached_[name] = v;
    }
    emit channel_data_ready(data);
}

void qlv_lab_gui_main_window::receive_dump_data(const dump_answer& answer) {
    handover::received();
    // Unlike receive_channel_data, a dump answer replaces the whole cache, so Dump Cached Data
    // afterwards writes exactly this dump's fields; a failed write is reported, not thrown.
    cached_ = answer.data;
    run_reported([&] { write_dump_file(QString::fromStdString(answer.target), cached_); });
}

void qlv_lab_gui_main_window::receive_background_call_request(const background_operation& op) {
    emit request_background_call(op);
}

void qlv_lab_gui_main_window::receive_passive_channel_data(passive_data_queue* queue) {
    emit passive_observer_data(queue);
}

void qlv_lab_gui_main_window::dump(const QString& file) const {
    write_dump_file(file, cached_);
}

void qlv_lab_gui_main_window::save_file(const QString& file) const {
    gui_config_tree([this](data_store& node) { tabs_->save(node); }, nullptr, size())->save(file);
}

// The whole file is read before anything changes.
void qlv_lab_gui_main_window::load_file(const QString& file) {
    data_store tree;
    tree.load(file);
    load(tree);
}

void qlv_lab_gui_main_window::load(const data_store& tree) {
    // The size is read before the tabs load. A stored size is fitted to the room on the window's
    // current screen, and the window keeps its top-left corner.
    const auto window_size = gui_config_window_size(tree);
    // A tree without a tab_group child leaves the tabs as they are.
    if (const data_store* group = tree.get_child("tab_group")) {
        tabs_->load(*group);
    }
    if (window_size) {
        const QSize room = window_room(screen()->availableGeometry()).size();
        place_window(*this, QRect(geometry().topLeft(), fitted_window_size(*window_size, room)));
    }
}

void qlv_lab_gui_main_window::reset_tabs() {
    // Loading an empty tree clears the tabs, and then one new tab is added.
    tabs_->load(data_store());
    tabs_->add_tab_view();
}

void qlv_lab_gui_main_window::run_reported(const std::function<void()>& command) {
    // Only exceptions derived from std::exception are turned into a report, using their what()
    // text; any other kind passes through.
    try {
        command();
    } catch (const std::exception& failure) {
        report(failure.what());
    }
}

void qlv_lab_gui_main_window::on_chosen_file(const QString& file,
                                             const std::function<void(const QString&)>& command) {
    // An empty name means the dialog was cancelled, so even the old notice stays.
    if (!file.isEmpty()) {
        clear_file_notice();
        // The lambda captures file by reference, which is fine because run_reported calls it at
        // once, while file still exists.
        run_reported([&] { command(file); });
    }
}

QString qlv_lab_gui_main_window::ask_save_file(const QString& title, const QString& filter) {
    return dialogs.save_file_name(this, title, ".", filter);
}

void qlv_lab_gui_main_window::open_file() {
    on_chosen_file(dialogs.open_file_name(this, "Open file", ".", config_filter),
                   [this](const QString& f) { load_file(f); });
}

void qlv_lab_gui_main_window::save_file_as() {
    on_chosen_file(ask_save_file("Save file", config_filter),
                   [this](const QString& f) { save_file(f); });
}

void qlv_lab_gui_main_window::save_default() {
    // The absolute path goes into the notice and into any error the save reports, so the user
    // learns which folder the current one was.
    const QString file = QFileInfo(default_file).absoluteFilePath();
    clear_file_notice();
    run_reported([&] {
        save_file(file);
        // The notice sits inside the lambda, after the save, so a failed save shows only its
        // report.
        show_file_notice("Saved the tabs and the window size to " + file);
    });
}

void qlv_lab_gui_main_window::show_file_notice(const QString& text) {
    file_notice_->set_full_text(text);
    file_notice_->setMaximumWidth(file_notice_->whole_text_width());
    file_notice_->show();
    // The single-shot timer restarts for each notice, with time_to_read's duration for this text,
    // so an older notice's timer cannot hide a newer one early.
    file_notice_timer_->start(time_to_read(text));
}

void qlv_lab_gui_main_window::clear_file_notice() {
    file_notice_timer_->stop();
    file_notice_->hide();
}

void qlv_lab_gui_main_window::dump_cached_data() {
    on_chosen_file(ask_save_file("Save Dump file", dump_filter),
                   [this](const QString& f) { dump(f); });
}

void qlv_lab_gui_main_window::dump_new_data() {
    on_chosen_file(ask_save_file("Save Dump file", dump_filter), [this](const QString& f) {
        // This asks the worker to dump every key of the chip into the chosen file;
        // receive_dump_data writes the file when the answer comes.
        emit request_dump_channel_list({chip_.keys(), f.toStdString()});
    });
}

void qlv_lab_gui_main_window::flash() {
    // Stopping first restarts the fade from 255, even partway through, so overflows in a row keep
    // the window at full colour.
    flash_->stop();
    flash_->start();
}

void qlv_lab_gui_main_window::set_alpha(int alpha) {
    alpha_ = alpha;
    // At alpha 0, the animation's end value, the pink is fully transparent.
    setStyleSheet(QString("#qlv_lab_gui_main_window { background-color: rgba(255, 230, 230, %1); }")
                      .arg(alpha));
}

// The browser has no console of its own: what standard error gets, the user sees too.
void qlv_lab_gui_main_window::report(const std::string& text) {
    // The text is logged before the warning dialog, which may wait on the user.
    browser_log::info(text);
    dialogs.warn(this, title_, QString::fromStdString(text));
}

void qlv_lab_gui_main_window::showEvent(QShowEvent* event) {
    // The signal is emitted after the base handler, so the tabs see the window as it now is; it
    // reaches the tab group only after active mode has connected it.
    QMainWindow::showEvent(event);
    emit resize_main_window();
}

void qlv_lab_gui_main_window::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    emit resize_main_window();
}

void qlv_lab_gui_main_window::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // close_main is emitted after the base handler. The application object wires it to quit its
    // event loop and to close the worker.
    emit close_main();
}

void qlv_lab_gui_main_window::mouseReleaseEvent(QMouseEvent* event) {
    // The release is marked unhandled instead of being taken by QMainWindow, so Qt may pass it on
    // to a parent.
    event->ignore();
}

void qlv_lab_gui_main_window::keyPressEvent(QKeyEvent* event) {
    // keyCombination holds the key and its modifiers together, so Ctrl+R matches while R alone or
    // Ctrl+Shift+R does not; every other key goes to QMainWindow.
    if (QKeySequence(event->keyCombination()) == read_all_keys) {
        read_all();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace tarvic
