/*
 * Runs one data-logger pass on its own thread. run() first checks that the chosen output can take
 * the run, then opens a sample spool, collects samples until the length passes or the flag goes
 * off, then saves them and emits run_ended. prepare() must fill run_, places_ and values_ before
 * the thread starts. stop_logging() clears the flag under mutex_ and wakes wake_, which every
 * sleep waits on. Signals are emitted inside handover::posting scopes. wait_until_ended, which the
 * destructor also calls, takes mutex_ after the thread ends, so the run's writes are ordered
 * before what the caller does next.
 */
#include "shell/logger_worker.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/console.h"
#include "core/handover.h"
#include "engine/tarvic.h"
#include "shell/data_log_file.h"
#include "shell/sample_spool.h"
#include "shell/scripting_utility.h"

namespace tarvic {

namespace {

// Longer runs are cut to this, so that the end of a run stays a time the clock can hold.
constexpr double longest_run_seconds = 1e9;

}  // namespace

logger_worker::logger_worker(const Tarvic* chip, QObject* parent) : QThread(parent), chip_(chip) {}

logger_worker::~logger_worker() {
    stop_logging();
    wait_until_ended();
}

void logger_worker::wait_until_ended() {
    wait();
    std::lock_guard ended(mutex_);
}

// places_ maps each name to every index it has in the list, so names {"a","b","a"} give
// places_["a"] = {0,2} and places_["b"] = {1}. values_ holds one default value per list entry and
// is reused by every sample.
void logger_worker::prepare(logger_run run) {
    run_ = std::move(run);
    places_.clear();
    for (std::size_t at = 0; at < run_.names.size(); ++at) {
        places_[run_.names[at]].push_back(at);
    }
    values_.assign(run_.names.size(), value());
    logging_ = true;
}

// The flag changes under the lock, so that a sleeping loop cannot miss the wake-up.
void logger_worker::stop_logging() {
    {
        std::lock_guard lock(mutex_);
        logging_ = false;
    }
    wake_.notify_all();
}

bool logger_worker::logging() const {
    return logging_;
}

void logger_worker::run() {
    try {
        // When output_ready refuses or Stop ends its wait, or new_spool fails and reports why,
        // nothing is read or saved, but run_ended is still emitted below.
        const auto samples = output_ready() ? new_spool() : nullptr;
        if (samples) {
            const std::string read_failure = collect(*samples);
            save(*samples, read_failure);
        }
    } catch (const std::exception& failure) {
        report(QString("Error Saving: ") + failure.what());
    }
    {
        handover::posting post;
        emit run_ended();
    }
    // Qt's end of the thread is hidden from thread checkers; this last release of the lock is
    // not, and orders the whole run before whatever follows wait_until_ended.
    std::lock_guard ended(mutex_);
}

// Here rather than when "Start" is pressed: the window must not wait for a database that another
// program holds. The run's length counts from the end of the wait.
bool logger_worker::output_ready() {
    // The timestamp here only decides the file's form and whether the database can take the run.
    // save fills it again with a later time, so the saved name can differ from the one checked.
    const QString path = with_timestamp(run_.path, std::chrono::system_clock::now());
    // Any form other than SQLite needs no check, including a path of no known form; that path is
    // refused only when save runs.
    if (data_log_form_of(path) != data_log_form::sqlite) {
        return true;
    }
    // told limits the "held" notice to one per wait, while the check itself repeats every
    // held_database_period.
    bool told = false;
    while (logging()) {
        try {
            const auto refused = database_obstacle(path);
            if (refused) {
                const QString text = refused->text();
                console::print(text.toStdString());
                handover::posting post;
                emit output_refused(text);
            }
            return !refused;
        } catch (const database_held&) {
            if (!told) {
                handover::posting post;
                emit output_held("Waiting for " + path +
                                 ": another program holds it. The run starts when it lets go; "
                                 "Stop ends the wait.");
                told = true;
            }
            sleep_until(clock::now() + held_database_period);
        }
    }
    // This is reached only when Stop ends the wait for a held database, so the run does not start.
    return false;
}

std::unique_ptr<sample_spool> logger_worker::new_spool() {
    try {
        return std::make_unique<sample_spool>(run_.names.size(), run_.spool_folder);
    } catch (const sample_spool_error& failure) {
        report(run_refusal{QString::fromStdString(failure.what()),
                           "Make sure that the temporary folder " +
                               QDir::toNativeSeparators(run_.spool_folder) +
                               " exists, may be written to and has room, then start again."}
                   .text());
        return nullptr;
    }
}

std::string logger_worker::collect(sample_spool& samples) {
    const double length = std::min(run_.length, longest_run_seconds);
    const clock::time_point start = clock::now();
    // Turns seconds since start into a time point, rounded up to the clock's tick, so a wake-up
    // never comes before a sample is due.
    auto at = [start](double seconds) {
        return start + std::chrono::ceil<clock::duration>(std::chrono::duration<double>(seconds));
    };
    const clock::time_point end = at(length);
    clock::time_point next_countdown = start;
    std::optional<double> last_sample;
    try {
        while (logging()) {
            const clock::time_point now = clock::now();
            if (now > end) {
                break;
            }
            const double elapsed = std::chrono::duration<double>(now - start).count();
            if (now >= next_countdown) {
                show(QString::fromStdString(
                    "Ripping data...   [Time Remaining: " +
                    scripting_utility::format_time(std::max(0.0, length - elapsed)) + "]"));
                next_countdown = now + countdown_period;
                samples.flush();  // a disk that refuses is seen before long
            }
            // A zero or negative interval samples on every pass. Otherwise, with interval 0.5 and
            // the last sample at 2.0, the next is taken once elapsed reaches 2.5. Timing counts
            // from the last sample taken, so a late sample delays the ones after it.
            if (run_.interval <= 0 || !last_sample || elapsed >= *last_sample + run_.interval) {
                take_sample(samples, elapsed);
                last_sample = elapsed;
                continue;
            }
            // The sleep lasts until the earliest of the next sample, the next countdown, or one
            // tick past end, so the `now > end` test then breaks the loop.
            sleep_until(std::min(
                {at(*last_sample + run_.interval), next_countdown, end + clock::duration(1)}));
        }
    } catch (const std::exception& failure) {
        // A failed read or a refused spool write ends reading, but not the run: save still saves
        // every sample taken and names this reason.
        return failure.what();
    }
    return {};
}

// The list read answers by name; each value goes to the places of its name in the run's list.
void logger_worker::take_sample(sample_spool& samples, double elapsed) {
    if (!chip_) {
        throw std::runtime_error("there is no chip object to read");
    }
    // The answer is matched to places_ by position, not by name: its nth entry fills the places of
    // places_'s nth key. The size check only ensures that there is one answer per distinct name.
    auto read = chip_->read_bitfield_list(run_.names, true);
    if (read.size() != places_.size()) {
        throw std::runtime_error("the list read did not answer every field");
    }
    auto place = places_.begin();
    for (auto& [name, v] : read) {
        const std::vector<std::size_t>& places = place->second;
        // Every place of a name except the last gets a copy, and the last takes the moved value,
        // so a name listed once is never copied.
        for (std::size_t i = 0; i + 1 < places.size(); ++i) {
            values_[places[i]] = v;
        }
        values_[places.back()] = std::move(v);
        ++place;
    }
    samples.append(elapsed, values_);
}

void logger_worker::sleep_until(clock::time_point time) {
    std::unique_lock lock(mutex_);
    // The predicate reads the flag under the lock, so a stop_logging that runs just before the
    // wait is still seen, and spurious wake-ups go back to sleep.
    wake_.wait_until(lock, time, [this] { return !logging_; });
}

void logger_worker::save(sample_spool& samples, const std::string& read_failure) {
    show("Saving data...");
    if (!read_failure.empty()) {
        console::print("Data logger: reading stopped after " + std::to_string(samples.size()) +
                       " samples: " + read_failure);
    }
    const QString early =
        read_failure.empty()
            ? QString()
            : QString(" (reading stopped early: %1)").arg(QString::fromStdString(read_failure));
    const QString path = with_timestamp(run_.path, std::chrono::system_clock::now());
    const auto form = data_log_form_of(path);
    if (!form) {
        report(unsupported_file_type + kept(samples));
        return;
    }
    QStringList refusals;
    // Destinations are tried in the order given; the first that takes the samples ends the save,
    // and the refusals of those before it are given as the reason.
    for (const QString& destination : log_destinations(path, run_.spare_folder)) {
        try {
            write_data_log(destination, *form, run_.names, samples);
            report("Saved to " + destination + early +
                   (refusals.isEmpty() ? QString() : " because " + refusals.join("; also ")));
            return;
        } catch (const std::exception& failure) {
            refusals << failure.what();
        }
    }
    // No destination took the samples, so every refusal is reported, and the spool is kept where
    // kept can put it.
    report("Error Saving: " + refusals.join("; also ") + early + kept(samples));
}

// No file took the samples: the spool stays, in the default log folder when it can move there.
QString logger_worker::kept(sample_spool& samples) {
    // An empty run has nothing to keep; its spool file is removed when the spool is destroyed.
    if (samples.size() == 0) {
        return {};
    }
    const QString where = samples.keep(run_.spare_folder);
    const std::size_t lost = samples.samples_not_on_disk();
    return "; the run's samples are kept in " + where +
           (lost == 0 ? QString()
                      : QString(", but for the last %1, which its disk refused").arg(lost));
}

void logger_worker::show(const QString& text) {
    handover::posting post;
    emit update_notification_timer_text(text);
}

void logger_worker::report(const QString& text) {
    console::print(text.toStdString());
    show(text);
}

}  // namespace tarvic
