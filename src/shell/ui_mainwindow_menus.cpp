// The main window's menus: the dumps, the firmware hand-over and the dialog windows that the
// Window and Settings menus show and hide.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "browser/dump_file.h"
#include "core/console.h"
#include "core/handover.h"
#include "engine/tarvic.h"
#include "shell/data_freshness_mgr.h"
#include "shell/dialog_menu_item.h"
#include "shell/firmware_handover.h"
#include "shell/gui_application.h"
#include "shell/ui_console.h"
#include "shell/ui_guide.h"
#include "shell/ui_logger.h"
#include "shell/ui_mainwindow.h"
#include "shell/ui_settings.h"

namespace tarvic {

namespace {

// Sets an object name only when one is given: the four Window and Settings items whose text
// changes get one, and the others keep Qt's default.
QAction* add_item(QMenu* menu, const QString& text, const char* object_name = nullptr) {
    QAction* item = menu->addAction(text);
    if (object_name) {
        item->setObjectName(object_name);
    }
    return item;
}

}  // namespace

// Must run before build_dialogs, which attaches each dialog to console_item_, guide_item_,
// logger_item_ and config_item_; those stay null until here.
void Ui_MainWindow::build_menus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu("File");
    QAction* cached = add_item(file, "Dump Cached Data...");
    QAction* fresh = add_item(file, "Dump New Data...");
    // Without a chip object nothing is cached and there is no entry to read.
    cached->setEnabled(chip_ != nullptr);
    fresh->setEnabled(chip_ != nullptr);
    connect(cached, &QAction::triggered, this, &Ui_MainWindow::dump_cached_data);
    connect(fresh, &QAction::triggered, this, &Ui_MainWindow::dump_new_data);
    file->addSeparator();
    QAction* close_item = add_item(file, "Close");
    close_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Goes through QWidget::close, so closeEvent runs just as it does for the title bar's close
    // button.
    connect(close_item, &QAction::triggered, this, &QWidget::close);

    QMenu* window = bar->addMenu("Window");
    console_window = add_item(window, "Show Console", "console_window");
    // The item switches the action's text between the two strings given here once a dialog is
    // attached to it.
    console_item_ = new dialog_menu_item(console_window, "Show Console", "Hide Console");
    guide_window_menu_item = add_item(window, "Show Help Guide", "guide_window_menu_item");
    guide_item_ = new dialog_menu_item(guide_window_menu_item, "Show Help Guide", "Hide Help Guide");
    logger_window_menu_item = add_item(window, "Show Logger", "logger_window_menu_item");
    logger_item_ = new dialog_menu_item(logger_window_menu_item, "Show Logger", "Hide Logger");

    QMenu* settings = bar->addMenu("Settings");
    QAction* firmware = add_item(settings, "Program Default Firmware");
    connect(firmware, &QAction::triggered, this, &Ui_MainWindow::program_default_firmware);
    config_window_menu_item = add_item(settings, "Show Board Settings", "config_window_menu_item");
    config_item_ =
        new dialog_menu_item(config_window_menu_item, "Show Board Settings", "Hide Board Settings");
}

// Each attach gives the dialog its starting geometry as x, y, width and height; the console, for
// example, opens at 400,400 and is 500 by 500.
void Ui_MainWindow::build_dialogs() {
    console_dialog = new Ui_Console(this);
    console_item_->attach(console_dialog, QRect(400, 400, 500, 500));
    guide_dialog = new Ui_Guide(this);
    guide_item_->attach(guide_dialog, QRect(400, 400, 500, 500));
    // The help text is read once, from the path the application gives, while the window is built.
    guide_dialog->get_help_file_text(app_.paths().help_file());
    // chip_ is passed on as it is, so the logger can receive null.
    logger_dialog = new Ui_Logger(chip_, app_.worker(), app_.dfm(), app_.paths(), dialogs, this);
    logger_item_->attach(logger_dialog, QRect(400, 400, 600, 400));
    // The settings dialog does not apply the sense resistor values itself: it hands them to the
    // application and returns the application's result.
    config_dialog = new Ui_Settings(
        [this](const sense_resistors& values) { return app_.apply_board_settings(values); },
        dialogs, this);
    config_item_->attach(config_dialog, QRect(100, 400, 200, 50));
    // Runs before each showing, so the dialog's fields are filled again each time it opens rather
    // than only at build time.
    config_item_->before_show = [this] { config_dialog->load_values(); };
}

// The text also goes to the console, so it is kept even when dialogs answers without a person.
void Ui_MainWindow::tell_user(const QString& title, const std::string& text) {
    console::print(text);
    dialogs.warn(this, title, QString::fromStdString(text));
}

void Ui_MainWindow::inform_user(const QString& title, const std::string& text) {
    console::print(text);
    dialogs.inform(this, title, QString::fromStdString(text));
}

// --- Dumps ---

// The save dialog, suggesting the dump folder, the base name and the local date and time
// (new_data_dump_03-07-18_142501); a chosen file's folder becomes the dump folder.
QString Ui_MainWindow::ask_dump_file(const QString& base_name) {
    // The two-digit year and the time down to seconds mean that two dumps asked for in the same
    // second get the same suggested name.
    const QString stamp = QDateTime::currentDateTime().toString("MM-dd-yy_HHmmss");
    const QString suggested = QDir(dump_folder_).filePath(base_name + "_" + stamp);
    const QString file = dialogs.save_file_name(this, "Save Dump file", suggested,
                                                "Text Files (*.txt);;All files (*.*)");
    // Cancelling leaves the dump folder where it was; only a chosen file moves it.
    if (!file.isEmpty()) {
        dump_folder_ = QFileInfo(file).absolutePath();
    }
    return file;
}

void Ui_MainWindow::dump_cached_data() {
    const QString file = ask_dump_file("cached_data_dump");
    if (file.isEmpty()) {
        return;
    }
    console::print(dump_folder_.toStdString());
    // The cache is written as it stands, and write_dump has already told the user of any failure,
    // so its result is not needed here.
    write_dump(file, dump_cache_);
}

void Ui_MainWindow::dump_new_data() {
    const QString file = ask_dump_file("new_data_dump");
    // The file is asked for first; without a chip object the menu item is disabled in any case.
    if (file.isEmpty() || !chip_) {
        return;
    }
    // The request is still sent at once. The multiset only lets receive_dump_data tell the user
    // when this file is written, and it holds a file twice if it is asked for twice.
    if (logger_dialog && logger_dialog->logging()) {
        dumps_after_run_.insert(file.toStdString());
        inform_user("Dump New Data",
                    "The data logger is running: the new data are read and written to " +
                        file.toStdString() + " when its run ends.");
    }
    // The target path goes with the keys and comes back as dump_answer.target, which names the
    // file to write.
    emit request_dump_channel_list({chip_->keys(), file.toStdString()});
}

void Ui_MainWindow::receive_channel_data(const channel_data_map& data) {
    handover::received();  // the worker's answers come through Qt's queue
    for (const auto& [name, v] : data) {
        // Newest value per field; fields missing from this batch keep their earlier value.
        dump_cache_.insert_or_assign(name, v);
    }
    emit channel_data_ready(data);
}

void Ui_MainWindow::receive_dump_data(const dump_answer& answer) {
    handover::received();
    // The dump replaces the whole cache, so any field the dump lacks drops out of later cached
    // dumps.
    dump_cache_ = answer.data;
    // The file is written whether or not a logger run held it back.
    const bool written = write_dump(QString::fromStdString(answer.target), dump_cache_);
    const auto waited = dumps_after_run_.find(answer.target);
    if (waited != dumps_after_run_.end()) {
        // Erasing through the iterator removes a single entry, so the same file asked for twice is
        // still awaited once more.
        dumps_after_run_.erase(waited);
        // A failed write has already been told by write_dump, so the user gets no second message.
        if (written) {
            inform_user("Dump New Data",
                        "The new data asked for during the logger run are written to " +
                            answer.target + ".");
        }
    }
}

bool Ui_MainWindow::write_dump(const QString& path, const channel_data_map& data) {
    // Only dump_file_error is caught; any other exception reaches the caller.
    try {
        write_dump_file(path, data);
        return true;
    } catch (const dump_file_error& failure) {
        tell_user("Dump not written", failure.what());
        return false;
    }
}

// --- Firmware hand-over ---

void Ui_MainWindow::program_default_firmware() {
    // The freshness manager and the worker stop before the port is released, so nothing reaches
    // for the board while the tool takes it.
    app_.dfm()->stop();
    if (background_worker* worker = app_.worker()) {
        worker->stop();
    }
    release_board_port();
    const QString tool = app_.paths().programming_tool();
    // A failure text means the tool did not start, and the board is then taken back.
    if (const auto failure = start_programming_tool(tool)) {
        give_board_back();
        tell_user("Program Default Firmware", "Cannot start the firmware programming tool " +
                                                  tool.toStdString() + ": " +
                                                  failure->toStdString());
        return;
    }
    console::print("Closing GUI to program EVB7315 board...");
    // The event loop ends with exit code 0.
    app_.end_event_loop(0);
}

// The window goes on as before: the link opens the board again with the next read.
void Ui_MainWindow::give_board_back() {
    // This undoes program_default_firmware's steps in reverse: the port comes back first, then the
    // worker restarts, then the freshness manager.
    reclaim_board_port();
    if (background_worker* worker = app_.worker()) {
        worker->restart();
    }
    app_.dfm()->restart();
}

}  // namespace tarvic
