/*
 * Runs the logger front end on the GUI thread. A connect dialog builds an SQLite logger component
 * on a file and a table, and a channel window picks the fields that log records. Every record
 * operation goes through component(), which throws logger_not_connected until a connect has
 * succeeded. log hands the component's own log to the worker thread through
 * request_background_call.
 */
#include "browser/gui_logger.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/browser_log.h"
#include "browser/logger_view.h"
#include "register_log/sqlite_channel_logger.h"
#include "core/timestamp.h"

namespace tarvic {

gui_logger::gui_logger(const Tarvic& chip, QObject* parent)
    : QObject(parent), chip_(chip), view_(std::make_unique<logger_view>(chip)) {
    build_connect_dialog();
}

gui_logger::~gui_logger() = default;

void gui_logger::build_connect_dialog() {
    // The dialog has no parent widget; dialog_ owns it, so it lives exactly as long as the front
    // end.
    dialog_ = std::make_unique<QDialog>();
    dialog_->setWindowTitle("Connect Logger");
    auto* column = new QVBoxLayout(dialog_.get());
    column->addWidget(new QLabel("Database File:"));
    auto* file_row = new QHBoxLayout;
    file_box_ = new QLineEdit;
    auto* browse = new QPushButton("...");
    file_row->addWidget(file_box_);
    file_row->addWidget(browse);
    column->addLayout(file_row);
    column->addWidget(new QLabel("Table Name:"));
    table_box_ = new QLineEdit;
    column->addWidget(table_box_);
    auto* buttons = new QHBoxLayout;
    auto* replace = new QPushButton("Replace Table");
    auto* append = new QPushButton("Append Table");
    auto* cancel = new QPushButton("Cancel");
    buttons->addWidget(replace);
    buttons->addWidget(append);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // Return in a box must not open the file chooser or connect by surprise.
    for (QPushButton* button : {browse, replace, append, cancel}) {
        button->setAutoDefault(false);
    }
    file_box_->setFocus();

    connect(browse, &QPushButton::clicked, this, &gui_logger::choose_file);
    connect(replace, &QPushButton::clicked, this, &gui_logger::replace_table);
    connect(append, &QPushButton::clicked, this, &gui_logger::append_table);
    connect(cancel, &QPushButton::clicked, dialog_.get(), &QDialog::close);
}

void gui_logger::choose_file() {
    // A database that exists is added to, so choosing it is no overwrite.
    const QString chosen = dialogs.save_file_name(dialog_.get(), "Connect Database", ".",
                                                  "SQLite Files (*.sqlite);;All files (*.*)",
                                                  user_dialogs::overwrite::no_question);
    if (!chosen.isEmpty()) {
        file_box_->setText(chosen);
    }
}

void gui_logger::display_select_channels() {
    view_->show();
    view_->raise();
}

void gui_logger::display_connect() {
    dialog_->show();
    dialog_->raise();
    file_box_->setFocus();
}

void gui_logger::append_table() {
    connect_database(false);
}

void gui_logger::replace_table() {
    connect_database(true);
}

void gui_logger::connect_database(bool replace) {
    const QString file = file_box_->text();
    const QString table = table_box_->text();
    try {
        // An empty file box is refused before any component is built, and takes the same warning
        // path as a database that fails to open.
        if (file.isEmpty()) {
            throw sqlite_error("Choose a database file first");
        }
        // The component is built and its table prepared in a local first, and component_ changes
        // only after every step has succeeded; a throw on the way keeps the previous connection.
        auto connected = std::make_shared<sqlite_channel_logger>(chip_, file);
        if (replace) {
            // The two buttons differ only here: replace calls new_table with true, and append
            // calls append_table.
            connected->new_table(table, true);
        } else {
            connected->append_table(table);
        }
        connected->set_journal_mode("WAL", "NORMAL", 10000);
        component_ = std::move(connected);  // an earlier component goes once nothing uses it
        dialog_->close();
    } catch (const std::exception& failure) {
        browser_log::info(std::string("Could not connect the logger: ") + failure.what());
        dialogs.warn(dialog_.get(), "Connect Logger", QString::fromUtf8(failure.what()));
    }
}

sqlite_channel_logger& gui_logger::component() const {
    if (!component_) {
        throw logger_not_connected();
    }
    return *component_;
}

void gui_logger::log() {
    sqlite_channel_logger& recorder = component();
    // The component's channels are rebuilt from the current selection on each call, so fields
    // unticked since the last log are no longer recorded.
    recorder.remove_all_channels_and_sub_groups();
    for (const std::string& name : view_->get_selected_channel_name_list()) {
        recorder.add(name);
    }
    // The lambda holds its own copy of the shared pointer, so the worker's call keeps the
    // component alive even if logger_disconnect resets component_ in the meantime.
    emit request_background_call([recorder = component_] { recorder->log(); });
    browser_log::info("Logging selected channel data to SQLite database at " +
                      utc_timestamp(wall_clock::now()));
}

void gui_logger::log_data(const channel_data_map& data) {
    component().log_data(data);
}

void gui_logger::log_data_if_changed(const channel_data_map& data) {
    component().log_data(data, true);
}

void gui_logger::logger_disconnect() {
    if (!component_) {
        return;
    }
    // The component is stopped before this reference is dropped; a background log still queued
    // keeps its own reference.
    component_->stop();
    component_.reset();
    browser_log::info("Database disconnected!");
}

void gui_logger::save(data_store& parent) const {
    // The boxes are saved as typed, even with no database connected, so loading refills the dialog
    // but does not reconnect.
    view_->save(parent.add_child("logger_view"));
    parent.add_child("logger_dbase", file_box_->text().toStdString());
    parent.add_child("logger_table", table_box_->text().toStdString());
}

void gui_logger::load(const data_store& parent) {
    if (const data_store* node = parent.get_child("logger_view")) {
        view_->load(*node);
    }
    // A missing entry clears its box rather than keeping the text that was there before.
    file_box_->setText(QString::fromStdString(parent.get("logger_dbase").value_or("")));
    table_box_->setText(QString::fromStdString(parent.get("logger_table").value_or("")));
}

}  // namespace tarvic
