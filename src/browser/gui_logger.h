#pragma once
// The logger front end: a connect dialog that chooses an SQLite database file and table, a channel
// window that chooses the fields, and the operations with which its owner records the chosen
// fields once, or every channel-data map it receives, through the SQLite logger component.
// Everything runs on the GUI thread except the component's log, which reads the chosen fields and
// records them on the worker's thread, handed over through request_background_call.

#include <QObject>
#include <functional>
#include <memory>

#include "browser/background_worker.h"
#include "browser/browser_types.h"
#include "browser/data_store.h"
#include "browser/user_dialogs.h"
#include "core/error.h"

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarvic {

class Tarvic;
class logger_view;
class sqlite_channel_logger;

// An operation that needs a connected database: "Logger is not connected".
class logger_not_connected : public error {
  public:
    logger_not_connected() : error("Logger is not connected") {}
    TARVIC_ERROR_KIND(logger_not_connected)
};

class gui_logger : public QObject {
    Q_OBJECT

  public:
    // Builds the channel window and the connect dialog, both hidden.
    explicit gui_logger(const Tarvic& chip, QObject* parent = nullptr);
    ~gui_logger() override;

    void display_select_channels();
    void display_connect();
    bool connected() const { return component_ != nullptr; }

    // Records the selected fields once: they are read and stored on the worker's thread.
    void log();
    // Record the map (raw values or error objects); the second only when it changed.
    void log_data(const channel_data_map& data);
    void log_data_if_changed(const channel_data_map& data);
    // Stops and forgets the component; nothing without one.
    void logger_disconnect();

    // The connect dialog's buttons: a new component on the file and table, and the dialog closes.
    // A failure is shown, keeps the dialog open and leaves the front end as it was.
    void append_table();
    void replace_table();

    void save(data_store& parent) const;
    void load(const data_store& parent);

    logger_view* view() const { return view_.get(); }
    QDialog* connect_dialog() const { return dialog_.get(); }
    QLineEdit* file_box() const { return file_box_; }
    QLineEdit* table_box() const { return table_box_; }
    // How the connect dialog asks for the file and tells of failures; tests answer in place of a
    // person.
    user_dialogs dialogs = user_dialogs::standard();

  signals:
    void request_background_call(const tarvic::background_operation& op);

  private:
    void build_connect_dialog();
    void choose_file();
    void connect_database(bool replace);
    sqlite_channel_logger& component() const;

    const Tarvic& chip_;
    std::shared_ptr<sqlite_channel_logger> component_;
    std::unique_ptr<logger_view> view_;
    std::unique_ptr<QDialog> dialog_;
    QLineEdit* file_box_ = nullptr;
    QLineEdit* table_box_ = nullptr;
};

}  // namespace tarvic
