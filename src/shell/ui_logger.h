#pragma once
// The data logger's window, "Logger Setup": the duration and interval of a run with their unit
// boxes, "Read at Max Speed", the output path, one check box per entry of the chip object, the
// notification label and Start / Stop. Its settings are saved to and loaded from logger settings
// files. A run stops the background worker and the refresh thread, reads on the logger's own
// thread, and starts both again when it ends, however it ends.
//
// A start that is refused says so in the notification, with why and what to do, until what it
// names changes (the path typed, chosen or loaded, a field checked) or a run starts; a run that
// waits for a database that another program holds says so until it starts reading or is
// stopped; what a run did stays told until the next run. The window grows to show a notice whole
// and gives the room back when the notice goes.

#include <QString>
#include <optional>
#include <vector>

#include "browser/user_dialogs.h"
#include "shell/logger_settings.h"
#include "shell/logger_worker.h"
#include "shell/run_refusal.h"
#include "shell/shell_dialog.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvic {

class Data_Freshness_Mgr;
class Tarvic;
class background_worker;
struct AppPaths;

class Ui_Logger : public shell_dialog {
    Q_OBJECT
  public:
    static constexpr const char* config_file_ext = ".log_settings";

    // The chip object (or null: no fields), the pass's worker and refresh thread (either may be
    // null), the folders of the settings files and of the output; `dialogs` must outlive it.
    Ui_Logger(const Tarvic* chip, background_worker* worker, Data_Freshness_Mgr* dfm,
              const AppPaths& paths, const user_dialogs& dialogs, QWidget* parent = nullptr);
    ~Ui_Logger() override;

    // The window's settings, and the window showing the settings (names that match no box are
    // ignored).
    logger_settings current_settings() const;
    void apply_settings(const logger_settings& settings);

    // "Save" and "Load": a logger settings file through a file dialog. A file that cannot be
    // read or taken is reported, naming the file and the row, and the window keeps its settings.
    void save_config();
    void load_config();
    // "Change...": the output path through a save dialog with the CSV and SQLite filter, opened
    // with the filter of the suggested file's type.
    void set_log_output_filepath();
    // The interval and its unit box are enabled exactly while "Read at Max Speed" is unchecked.
    void read_at_max_speed_changed();
    // "Start" / "Stop".
    void toggle_log();
    void start_log();
    // Also run when a run ends: logging off, "Start", the worker and refresh thread started again.
    void stop_log();
    // The end of the pass: a run in progress stops and saves what it has, and nothing is started
    // again.
    void end_of_pass();

    bool logging() const { return logging_; }
    // Whether a run's thread is still reading or saving.
    bool run_in_progress() const { return worker_thread_.isRunning(); }
    const logger_worker& worker_thread() const { return worker_thread_; }

    const QString config_file_directory;
    const QString default_path;

    QPushButton* save_button = nullptr;
    QPushButton* load_button = nullptr;
    QDoubleSpinBox* duration = nullptr;
    QComboBox* duration_unit = nullptr;
    QDoubleSpinBox* interval = nullptr;
    QComboBox* interval_unit = nullptr;
    QCheckBox* read_max_speed = nullptr;
    QLineEdit* output_path = nullptr;
    QPushButton* change_button = nullptr;
    // One per entry of the chip object, sorted by name.
    std::vector<QCheckBox*> bitfield_boxes;
    QLabel* notification = nullptr;
    QPushButton* start_button = nullptr;

  public slots:
    void update_notification_timer_text(const QString& text);

  private:
    QWidget* build_left_column();
    QWidget* build_field_list(const Tarvic* chip);
    QDoubleSpinBox* add_span_row(QWidget* column, int decimals, double initial, QComboBox*& unit);
    // What a notice in the notification is about, so that it goes when that changes: a refusal
    // of the fields or of the output, or the wait for a held database.
    enum class notice_subject { none, fields, output, wait };

    // Why the path cannot take a log, when the file system can tell at once; nothing when fine. A
    // database is looked into on the run's thread, since another program may hold it.
    std::optional<run_refusal> refusal(const QString& path) const;
    // Tells the refusal on the console and in the notification.
    void refuse(notice_subject about, const run_refusal& refused);
    void show_notice(notice_subject about, const QString& text);
    // Empties the notification when it holds a notice about this.
    void withdraw_notice(notice_subject about);
    void clear_notification();
    void set_notification(const QString& text);
    // The window's height to the notification's text: grown (and moved up at the screen's edge)
    // for a longer one, given back for a shorter one.
    void fit_notification();
    void run_ended();
    void tell_user(const QString& title, const QString& text);

    const user_dialogs& dialogs_;
    background_worker* worker_;
    Data_Freshness_Mgr* dfm_;
    const QString spare_folder_;
    logger_worker worker_thread_;
    bool logging_ = false;
    notice_subject shown_notice_ = notice_subject::none;
    // What fit_notification added to the window's height and took from its place on the screen.
    int grown_by_ = 0;
    int lifted_by_ = 0;
    int runs_started_ = 0;
    int runs_ended_ = 0;
};

}  // namespace tarvic
