#include "shell/ui_logger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "browser/background_worker.h"
#include "browser/user_file.h"
#include "browser/window_place.h"
#include "core/console.h"
#include "core/handover.h"
#include "engine/tarvic.h"
#include "shell/app_paths.h"
#include "shell/data_freshness_mgr.h"
#include "shell/data_log_file.h"

namespace tarvic {

namespace {

constexpr const char* row_style = "QGroupBox { border: 0px solid gray}";
// A settings file is a few hundred bytes, a few kilobytes with every field selected; a larger
// file in its place is not read.
constexpr qint64 largest_settings_file = 1024 * 1024;

// A borderless group box without margins holding one row of widgets.
QGroupBox* row_box(QWidget* parent, QHBoxLayout*& line) {
    auto* row = new QGroupBox(parent);
    row->setStyleSheet(row_style);
    line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    return row;
}

QComboBox* unit_box(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const char* name : logger_settings::unit_names) {
        box->addItem(name);
    }
    return box;
}

}  // namespace

Ui_Logger::Ui_Logger(const Tarvic* chip, background_worker* worker, Data_Freshness_Mgr* dfm,
                     const AppPaths& paths, const user_dialogs& dialogs, QWidget* parent)
    : shell_dialog(parent),
      config_file_directory(paths.log_settings_dir()),
      default_path(
          QDir::toNativeSeparators(QDir(paths.data_log_dir).filePath("log_[timestamp].csv"))),
      dialogs_(dialogs),
      worker_(worker),
      dfm_(dfm),
      spare_folder_(paths.data_log_dir),
      worker_thread_(chip) {
    setWindowTitle("Logger Setup");
    auto* layout = new QVBoxLayout(this);
    auto* settings = new QGroupBox("Settings", this);
    auto* columns = new QHBoxLayout(settings);
    columns->addWidget(build_left_column());
    columns->addWidget(build_field_list(chip));
    layout->addWidget(settings);
    notification = new QLabel(this);
    notification->setObjectName("notification");
    // A long message (a path, a reason, where the samples went) wraps rather than widening the
    // window.
    notification->setWordWrap(true);
    layout->addWidget(notification);
    start_button = new QPushButton("Start", this);
    start_button->setObjectName("start_button");
    layout->addWidget(start_button);

    connect(save_button, &QPushButton::clicked, this, &Ui_Logger::save_config);
    connect(load_button, &QPushButton::clicked, this, &Ui_Logger::load_config);
    connect(change_button, &QPushButton::clicked, this, &Ui_Logger::set_log_output_filepath);
    connect(read_max_speed, &QCheckBox::clicked, this, &Ui_Logger::read_at_max_speed_changed);
    connect(start_button, &QPushButton::clicked, this, &Ui_Logger::toggle_log);
    connect(this, &shell_dialog::close_signal, this, &Ui_Logger::clear_notification);
    connect(output_path, &QLineEdit::textChanged, this,
            [this] { withdraw_notice(notice_subject::output); });
    for (QCheckBox* box : bitfield_boxes) {
        connect(box, &QCheckBox::toggled, this,
                [this] { withdraw_notice(notice_subject::fields); });
    }
    connect(&worker_thread_, &logger_worker::update_notification_timer_text, this,
            &Ui_Logger::update_notification_timer_text, Qt::QueuedConnection);
    connect(
        &worker_thread_, &logger_worker::output_refused, this,
        [this](const QString& text) { show_notice(notice_subject::output, text); },
        Qt::QueuedConnection);
    connect(
        &worker_thread_, &logger_worker::output_held, this,
        [this](const QString& text) { show_notice(notice_subject::wait, text); },
        Qt::QueuedConnection);
    connect(&worker_thread_, &logger_worker::run_ended, this, &Ui_Logger::run_ended,
            Qt::QueuedConnection);
    read_at_max_speed_changed();
}

Ui_Logger::~Ui_Logger() {
    end_of_pass();
}

QWidget* Ui_Logger::build_left_column() {
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    QHBoxLayout* line = nullptr;
    QGroupBox* buttons = row_box(column, line);
    save_button = new QPushButton("Save", buttons);
    load_button = new QPushButton("Load", buttons);
    line->addWidget(save_button);
    line->addWidget(load_button);
    stack->addWidget(buttons);
    stack->addWidget(new QLabel("Test Duration", column));
    duration = add_span_row(column, 0, 10, duration_unit);
    duration->setObjectName("duration");
    stack->addWidget(new QLabel("Datapoint Interval", column));
    interval = add_span_row(column, 1, 1, interval_unit);
    interval->setObjectName("interval");
    read_max_speed = new QCheckBox("Read at Max Speed", column);
    read_max_speed->setChecked(true);
    stack->addWidget(read_max_speed);
    stack->addWidget(new QLabel("Log Output Filepath", column));
    output_path = new QLineEdit(default_path, column);
    output_path->setObjectName("output_path");
    stack->addWidget(output_path);
    change_button = new QPushButton("Change...", column);
    stack->addWidget(change_button);
    stack->addStretch();
    return column;
}

// A real-number field without step buttons, 0 to 9999999, and its unit box, in seconds at first.
QDoubleSpinBox* Ui_Logger::add_span_row(QWidget* column, int decimals, double initial,
                                        QComboBox*& unit) {
    QHBoxLayout* line = nullptr;
    QGroupBox* row = row_box(column, line);
    auto* field = new QDoubleSpinBox(row);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setDecimals(decimals);
    field->setRange(0, logger_settings::largest_span);
    field->setValue(initial);
    unit = unit_box(row);
    line->addWidget(field);
    line->addWidget(unit);
    column->layout()->addWidget(row);
    return field;
}

QWidget* Ui_Logger::build_field_list(const Tarvic* chip) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* group = new QGroupBox("Select Logging Bitfields", scroll);
    group->setStyleSheet("QGroupBox { border: 0px solid gray; padding-top: 8px}");
    auto* rows = new QVBoxLayout(group);
    std::vector<std::string> names;
    if (chip) {
        names = chip->keys();
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        auto* box = new QCheckBox(QString::fromStdString(name), group);
        box->setObjectName(QString::fromStdString(name));
        rows->addWidget(box);
        bitfield_boxes.push_back(box);
    }
    scroll->setWidget(group);
    return scroll;
}

logger_settings Ui_Logger::current_settings() const {
    logger_settings settings;
    settings.duration = duration->value();
    settings.duration_unit = duration_unit->currentIndex();
    settings.interval = interval->value();
    settings.interval_unit = interval_unit->currentIndex();
    settings.read_max_speed = read_max_speed->isChecked();
    settings.path = output_path->text();
    for (const QCheckBox* box : bitfield_boxes) {
        if (box->isChecked()) {
            settings.fields.push_back(box->text().toStdString());
        }
    }
    return settings;
}

void Ui_Logger::apply_settings(const logger_settings& settings) {
    duration->setValue(settings.duration);
    duration_unit->setCurrentIndex(settings.duration_unit);
    interval->setValue(settings.interval);
    interval_unit->setCurrentIndex(settings.interval_unit);
    read_max_speed->setChecked(settings.read_max_speed);
    read_at_max_speed_changed();
    output_path->setText(settings.path);
    for (QCheckBox* box : bitfield_boxes) {
        const std::string name = box->text().toStdString();
        box->setChecked(std::find(settings.fields.begin(), settings.fields.end(), name) !=
                        settings.fields.end());
    }
    // Settings put in whole are a new start, even where a value reads as it did: its folder may
    // have been made meanwhile.
    withdraw_notice(notice_subject::fields);
    withdraw_notice(notice_subject::output);
}

void Ui_Logger::save_config() {
    QDir().mkpath(config_file_directory);
    const QString filter = QString("Logger Settings File (*%1)").arg(config_file_ext);
    const QString path =
        dialogs_.save_file_name(this, "Select Where to Save Settings",
                                QDir(config_file_directory).filePath("My Logger Settings"), filter);
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(logger_settings_text(current_settings()).toUtf8());
        if (commit_whole(file)) {
            return;
        }
    }
    tell_user("Logger Settings",
              QString("Logger settings not saved to %1: %2").arg(path, file.errorString()));
}

void Ui_Logger::load_config() {
    const QString filter = QString("Logger Settings File (*%1)").arg(config_file_ext);
    const QString path =
        dialogs_.open_file_name(this, "Select Settings to Load", config_file_directory, filter);
    if (path.isEmpty()) {
        return;
    }
    const auto refuse = [&](const QString& reason) {
        tell_user("Logger Settings", QString("Logger settings file %1: %2; the settings stay as "
                                             "they were.")
                                         .arg(path, reason));
    };
    try {
        apply_settings(
            parse_logger_settings(QString::fromUtf8(read_user_file(path, largest_settings_file))));
    } catch (const user_file_error& failure) {
        refuse(failure.reason());
    } catch (const logger_settings_error& failure) {
        refuse(failure.what());
    }
}

void Ui_Logger::set_log_output_filepath() {
    const QString current = output_path->text();
    const QString suggested =
        QFileInfo(QFileInfo(current).absolutePath()).isDir() ? current : default_path;
    // The run is written by its extension, which it takes only in small letters.
    const QString chosen = dialogs_.save_file_name(
        this, "Select Where to Save", suggested, "CSV (*.csv);;SQLite Table (*.sqlite)",
        user_dialogs::overwrite::ask, user_dialogs::extension_case::as_filter);
    if (!chosen.isEmpty()) {
        // The path refused may come back as it was, its folder now made in the dialog.
        withdraw_notice(notice_subject::output);
        output_path->setText(chosen);
    }
}

void Ui_Logger::read_at_max_speed_changed() {
    const bool enabled = !read_max_speed->isChecked();
    interval->setEnabled(enabled);
    interval_unit->setEnabled(enabled);
}

void Ui_Logger::toggle_log() {
    if (logging_) {
        stop_log();
    } else {
        start_log();
    }
}

std::optional<run_refusal> Ui_Logger::refusal(const QString& path) const {
    if (!data_log_form_of(path)) {
        return run_refusal{path + " is of an unsupported file type",
                           "Choose a name that ends in \".csv\" or \".sqlite\", in small letters."};
    }
    return data_log_obstacle(with_timestamp(path, std::chrono::system_clock::now()));
}

void Ui_Logger::start_log() {
    const logger_settings settings = current_settings();
    if (settings.fields.empty()) {
        refuse(notice_subject::fields,
               {"no bit field is selected", "At least one bitfield must be selected for logging!"});
        return;
    }
    if (worker_thread_.isRunning()) {
        return;  // the last run is still saving; Start is disabled meanwhile
    }
    if (const auto refused = refusal(settings.path)) {
        refuse(notice_subject::output, *refused);
        return;
    }
    // A refusal or the end of the last run is no longer news; the run shows its countdown once it
    // has looked into its file.
    clear_notification();
    logging_ = true;
    start_button->setText("Stop");
    if (worker_) {
        worker_->stop();
        // A run may last days: a write made meanwhile would reach the chip long after the user
        // made it, so it is refused at once, and the page that made it says so.
        worker_->refuse_writes("the data logger runs; write it again after the run");
    }
    if (dfm_) {
        dfm_->stop();
    }
    // Lets a request that the worker has already taken finish first.
    QThread::msleep(150);
    worker_thread_.prepare({settings.fields, settings.duration_seconds(),
                            settings.read_max_speed ? 0.0 : settings.interval_seconds(),
                            settings.path, spare_folder_, QDir::tempPath()});
    ++runs_started_;
    worker_thread_.start();
}

void Ui_Logger::stop_log() {
    worker_thread_.stop_logging();
    withdraw_notice(notice_subject::wait);
    logging_ = false;
    start_button->setText("Start");
    // A stopped run still saves; a new run waits until it has.
    start_button->setEnabled(!worker_thread_.isRunning());
    if (worker_) {
        worker_->accept_writes();
        worker_->restart();
    }
    if (dfm_) {
        dfm_->restart();
    }
}

// The end of a run that "Stop" already ended may arrive after the next run has started; only
// the end of the latest run counts.
void Ui_Logger::run_ended() {
    handover::received();
    if (++runs_ended_ != runs_started_) {
        return;
    }
    worker_thread_.wait_until_ended();
    stop_log();
}

void Ui_Logger::end_of_pass() {
    disconnect(&worker_thread_, nullptr, this, nullptr);
    worker_thread_.stop_logging();
    worker_thread_.wait_until_ended();
    logging_ = false;
}

void Ui_Logger::update_notification_timer_text(const QString& text) {
    handover::received();  // also from the logger's thread, through Qt's queue
    set_notification(text);
}

void Ui_Logger::refuse(notice_subject about, const run_refusal& refused) {
    const QString text = refused.text();
    console::print(text.toStdString());
    show_notice(about, text);
}

void Ui_Logger::show_notice(notice_subject about, const QString& text) {
    set_notification(text);
    shown_notice_ = about;
}

void Ui_Logger::withdraw_notice(notice_subject about) {
    if (shown_notice_ == about) {
        clear_notification();
    }
}

void Ui_Logger::clear_notification() {
    set_notification({});
}

void Ui_Logger::set_notification(const QString& text) {
    notification->setText(text);
    shown_notice_ = notice_subject::none;
    fit_notification();
}

// A text of more lines makes the window taller rather than squeezing the settings above it. A
// window at the screen's bottom edge is moved up as it grows, so that Stop stays within reach,
// also while the window is hidden (the run goes on). What the text took, in height and in place,
// it gives back as it gets shorter or goes, so that no blank band stays above Start; room that
// the user gave the window stays.
void Ui_Logger::fit_notification() {
    // An empty label asks for no room of its own, and the layout has no height for its width.
    const int needed = notification->text().isEmpty() ? 0 : layout()->totalHeightForWidth(width());
    const QRect before = geometry();
    if (needed > before.height()) {
        resize(width(), needed);
        keep_on_screen(*this);
        grown_by_ += height() - before.height();
        lifted_by_ += before.y() - geometry().y();
    } else if (grown_by_ > 0) {
        const int back = std::min(grown_by_, before.height() - needed);
        const int down = std::min(lifted_by_, back);
        grown_by_ -= back;
        lifted_by_ -= down;
        setGeometry(before.x(), before.y() + down, before.width(), before.height() - back);
    }
}

void Ui_Logger::tell_user(const QString& title, const QString& text) {
    console::print(text.toStdString());
    dialogs_.warn(this, title, text);
}

}  // namespace tarvic
