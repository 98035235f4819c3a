#include "shell/logger_worker.h"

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
        sample_spool samples(run_.names.size(), run_.spool_folder);
        const std::string read_failure = collect(samples);
        save(samples, read_failure);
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

std::string logger_worker::collect(sample_spool& samples) {
    const double length = std::min(run_.length, longest_run_seconds);
    const clock::time_point start = clock::now();
    auto at = [start](double seconds) {
        return start + std::chrono::ceil<clock::duration>(std::chrono::duration<double>(seconds));
    };
    const clock::time_point end = at(length);
    clock::time_point next_countdown = start;
    std::optional<double> last_sample;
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
        }
        if (run_.interval <= 0 || !last_sample || elapsed >= *last_sample + run_.interval) {
            try {
                take_sample(samples, elapsed);
            } catch (const std::exception& failure) {
                return failure.what();
            }
            last_sample = elapsed;
            continue;
        }
        sleep_until(
            std::min({at(*last_sample + run_.interval), next_countdown, end + clock::duration(1)}));
    }
    return {};
}

// The list read answers by name; each value goes to the places of its name in the run's list.
void logger_worker::take_sample(sample_spool& samples, double elapsed) {
    if (!chip_) {
        throw std::runtime_error("there is no chip object to read");
    }
    auto read = chip_->read_bitfield_list(run_.names, true);
    if (read.size() != places_.size()) {
        throw std::runtime_error("the list read did not answer every field");
    }
    auto place = places_.begin();
    for (auto& [name, v] : read) {
        const std::vector<std::size_t>& places = place->second;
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
        report("Error Saving: unsupported file type");
        return;
    }
    QString reason;
    try {
        write_data_log(path, *form, run_.names, samples);
        report("Saved to " + path + early);
        return;
    } catch (const std::exception& failure) {
        reason = failure.what();
    }
    const QString spare = unsaved_path(path, run_.spare_folder);
    try {
        write_data_log(spare, *form, run_.names, samples);
        report("Saved to " + spare + early + " because " + reason);
    } catch (const std::exception& failure) {
        report("Error Saving: " + reason + "; also " + failure.what());
    }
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
