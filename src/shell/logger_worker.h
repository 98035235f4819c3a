#pragma once
// The data logger's thread: one run reads the chosen bit fields through the chip object's list
// read, formatted, for the set length, as fast as the board answers or at the interval, shows
// the time remaining, and saves the samples to the CSV or SQLite file of the path.
//
// The samples go to disk as they are taken; whatever ends the run (its time, "Stop", a failed
// read, a spool disk that fills, the end of the pass) the samples taken so far are saved: to the
// chosen file, else to a new name beside it, else to a new name in the default log folder; when
// none takes them the spool file is kept and its name shown. A run that finds, before it reads,
// that the chosen database cannot take it or that its samples have no place on disk does not
// start, and says so; while another program holds the chosen database it waits, says so, and
// starts when that program lets go. The loop sleeps between samples, countdown updates and looks
// at a held database; "Stop" wakes it at once.

#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "shell/run_refusal.h"

namespace tarvic {

class Tarvic;
class sample_spool;

// What one run does, taken from the window when it starts.
struct logger_run {
    std::vector<std::string> names;  // in the order of the window's list
    double length = 0;               // seconds
    double interval = 0;             // seconds; 0 reads at full speed
    QString path;                    // may hold "[timestamp]"
    // The default log folder: where the samples go when the chosen file's folder cannot take
    // them, and where a spool that no file took is kept.
    QString spare_folder;
    // Where the samples wait on disk during the run.
    QString spool_folder;
};

class logger_worker : public QThread {
    Q_OBJECT
  public:
    // How often the countdown is shown again.
    static constexpr std::chrono::milliseconds countdown_period{250};
    // How often a database that another program holds is looked at again.
    static constexpr std::chrono::milliseconds held_database_period{200};

    explicit logger_worker(const Tarvic* chip, QObject* parent = nullptr);
    // Ends a run in progress (its samples are saved) and waits for it.
    ~logger_worker() override;

    // The next run; only while the thread is not running. Turns the logging flag on.
    void prepare(logger_run run);
    // Turns the logging flag off and wakes the loop; the run then saves what it has.
    void stop_logging();
    bool logging() const;
    // Waits until the thread has ended, in a way thread checkers can follow.
    void wait_until_ended();

  signals:
    // The notification text: the countdown, "Saving data...", where the samples went, or why
    // they did not; why the run did not start when the cause is not the chosen file.
    void update_notification_timer_text(const QString& text);
    // In place of a notification text: the run did not start because the chosen file cannot take
    // it. The text says why and what to do; it holds only while the path stays as it was.
    void output_refused(const QString& text);
    // The run waits for the chosen database, which another program holds. The text says so and
    // what to do; it holds until the run starts reading (its countdown follows) or ends.
    void output_held(const QString& text);
    // After the run has saved (or failed to save) its samples.
    void run_ended();

  protected:
    void run() override;

  private:
    using clock = std::chrono::steady_clock;
    // Whether the chosen file can take the run, before anything is read: a database that cannot
    // is refused, and one that another program holds is waited for until it is let go or the
    // flag goes off.
    bool output_ready();
    // The file that keeps the samples during the run; none, and the refusal told, when it cannot
    // be made.
    std::unique_ptr<sample_spool> new_spool();
    // Reads until the time is up or the flag goes off; returns why reading stopped early, or an
    // empty text.
    std::string collect(sample_spool& samples);
    void take_sample(sample_spool& samples, double elapsed);
    // Sleeps until the time or until the flag goes off.
    void sleep_until(clock::time_point time);
    void save(sample_spool& samples, const std::string& read_failure);
    // Keeps the spool when no file took its samples; the text that says where, or nothing when
    // the run took no sample.
    QString kept(sample_spool& samples);
    // The countdown and progress texts reach only the label; how a run ended also goes to the
    // console.
    void show(const QString& text);
    void report(const QString& text);

    const Tarvic* chip_;
    logger_run run_;
    // Each field name to its places in the run's list, in the order of the list read's answer.
    std::map<std::string, std::vector<std::size_t>> places_;
    std::vector<value> values_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Read on every pass of the loop, so without taking the lock.
    std::atomic<bool> logging_ = false;
};

}  // namespace tarvic
