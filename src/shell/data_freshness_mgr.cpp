/*
 * Runs a background loop that, while not paused, re-posts the armed channel list, sleeps one cycle
 * and then probes or scans when no channel-data map has arrived within the limit. The mutex guards
 * the running, closing and arming flags that the GUI-side slots and the loop share. The condition
 * variable wakes a paused loop on restart and cuts a pause short on close. Each incoming map
 * refreshes a process-wide timestamp and is turned into status signals. A scan that finds a board
 * pauses the loop and emits board_found, and the destructor calls close, which disarms, ends the
 * loop and joins the thread.
 */
#include "shell/data_freshness_mgr.h"

#include <atomic>

#include "core/console.h"
#include "core/handover.h"
#include "link/serial_port.h"
#include "shell/custom_widgets.h"

namespace tarvic {

namespace {

using steady = std::chrono::steady_clock;

// When the last channel-data map arrived, as steady-clock milliseconds; 0 at program start, so
// the first cycle of every pass probes.
std::atomic<std::int64_t> last_channel_data_ms{0};

// Steady-clock milliseconds since that clock's epoch; comparable only with other values from this
// function, such as last_channel_data_ms.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch())
        .count();
}

// True only when more than no_data_limit has passed since the last map: after a map at 5000 ms,
// 6001 is overdue but 6000 is not.
bool data_overdue() {
    return now_ms() - last_channel_data_ms.load() > Data_Freshness_Mgr::no_data_limit.count();
}

}  // namespace

quiet_scan::quiet_scan(scan_function scan)
    : scan_(std::move(scan)), last_said_(std::make_shared<scan_report>()) {}

// Runs the scan into a fresh report; each known failure replaces the report with one line, so a
// failure repeated cycle after cycle compares equal to the last one and is printed once.
void quiet_scan::operator()() {
    scan_report said;
    try {
        scan_(said);
    } catch (const port_busy& busy) {
        said = {"EVB7315 port " + busy.device() +
                " is in use by another program; connecting once it is free."};
    } catch (const no_such_port& missing) {
        said = {"No EVB7315 on " + missing.device() + ": the port does not exist."};
    } catch (const std::exception& failure) {
        said = {std::string("Traceback: board scan failed: ") + failure.what()};
    }
    // Unchanged since the previous call: print nothing. Because last_said_ is a shared_ptr, copies
    // of this object (such as one held in a std::function) share one memory of what was said.
    if (said == *last_said_) {
        return;
    }
    // An empty report after a non-empty one prints nothing but still resets the memory, so the
    // next failure is printed again.
    for (const auto& line : said) {
        console::print(line);
    }
    *last_said_ = std::move(said);
}

Data_Freshness_Mgr::Data_Freshness_Mgr(bool has_chip, board_hooks hooks, QObject* parent)
    : QThread(parent), has_chip_(has_chip), hooks_(std::move(hooks)) {
    // Registers the status type under its qualified name so that request_status_list can cross
    // threads through queued connections.
    qRegisterMetaType<status_kind>("tarvic::status_kind");
}

Data_Freshness_Mgr::~Data_Freshness_Mgr() {
    // Ends and joins the thread before the members go; destroying a QThread that is still running
    // is not allowed.
    close();
}

void Data_Freshness_Mgr::note_channel_data() {
    // Atomic store, so the GUI thread's check_board_status and the loop's data_overdue need no
    // lock.
    last_channel_data_ms = now_ms();
}

void Data_Freshness_Mgr::stop() {
    std::lock_guard lock(mutex_);
    // Only the flag changes: the loop finishes its current cycle, skips the probe if the stop came
    // during the pause, and then blocks in wait_until_running.
    dfm_running_ = false;
}

void Data_Freshness_Mgr::restart() {
    {
        std::lock_guard lock(mutex_);
        // Once close has begun, a restart neither re-arms the loop nor starts the thread again.
        if (closing_) {
            return;
        }
        dfm_running_ = true;
        // Notifying under the lock wakes a loop blocked in wait_until_running, whose predicate
        // rereads dfm_running_.
        wake_.notify_all();
    }
    start();  // no effect while the thread runs; the paused loop sees the flag again
}

bool Data_Freshness_Mgr::running() const {
    std::lock_guard lock(mutex_);
    return dfm_running_ && !closing_;
}

void Data_Freshness_Mgr::close() {
    // Disarms first, so a loop still finishing its cycle no longer posts the channel list.
    clean_channel_list();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        dfm_running_ = false;
        wake_.notify_all();
    }
    // Blocks until run returns; wait_until_running and pause both see closing_ and return false.
    wait();
    // Qt's end of the thread is hidden from thread checkers; the loop's last release of this
    // lock is not, and orders what the loop did before whatever follows here.
    std::lock_guard ended(mutex_);
}

void Data_Freshness_Mgr::request_read_all(const read_list& names) {
    {
        std::lock_guard lock(mutex_);
        // The list and both arming flags are set under one lock, so the loop never sees a
        // half-armed state; an empty list arms the loop, but nothing is then posted.
        dfm_channel_list_ = names;
        dfm_read_request_flag_ = true;
        dfm_channel_list_flag_ = true;
    }
    if (!names.empty()) {
        emit request_read_channel_list(names);
    }
}

void Data_Freshness_Mgr::clean_channel_list() {
    std::lock_guard lock(mutex_);
    dfm_read_request_flag_ = false;
    dfm_channel_list_flag_ = false;
    dfm_channel_list_.clear();
}

void Data_Freshness_Mgr::check_board_status(const channel_data_map& data) {
    handover::received();  // the worker's answers come through Qt's queue
    note_channel_data();
    // Kinds are compared against the status last shown by the widgets, not against the loop's own
    // scan_status_.
    const status_kind& last = custom_widgets().gl_last_board_status;
    for (const auto& [name, v] : data) {
        const status_kind kind = kind_of(v);
        if (kind.empty()) {
            continue;
        }
        // The first value that is a board fault or differs from the shown status is reported, and
        // the rest of the map is not examined.
        if (is_board_fault(kind) || kind != last) {
            emit request_status_list(kind);
            return;
        }
    }
}

void Data_Freshness_Mgr::run() {
    // Each pass waits while paused, posts the armed list, sleeps one cycle and probes only if the
    // loop is still running, so a stop during the pause takes effect before the probe.
    while (wait_until_running()) {
        emit_armed_list();
        if (!pause(CONF_DELAY)) {
            return;
        }
        if (running()) {
            probe_or_scan();
        }
    }
}

// Waits while paused; false once the thread closes.
bool Data_Freshness_Mgr::wait_until_running() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || dfm_running_; });
    return !closing_;
}

// One cycle's pause; false when the thread closes meanwhile.
bool Data_Freshness_Mgr::pause(std::chrono::milliseconds span) {
    std::unique_lock lock(mutex_);
    // The predicate watches closing_ only, so a stop or restart does not cut the cycle short, and
    // spurious wakeups go back to waiting.
    wake_.wait_for(lock, span, [this] { return closing_; });
    return !closing_;
}

void Data_Freshness_Mgr::emit_armed_list() {
    read_list names;
    {
        std::lock_guard lock(mutex_);
        // Posts only when both flags are set; clean_channel_list clears them together.
        if (!dfm_read_request_flag_ || !dfm_channel_list_flag_) {
            return;
        }
        // The list is copied under the lock and emitted outside it, so connected slots never run
        // while the mutex is held.
        names = dfm_channel_list_;
    }
    if (!names.empty()) {
        handover::posting post;
        emit request_read_channel_list(names);
    }
}

void Data_Freshness_Mgr::probe_or_scan() {
    // Nothing is done while maps keep arriving within the limit.
    if (!data_overdue()) {
        return;
    }
    // Scans only while no board is recorded; a scan failure is printed and the loop goes on.
    if (!hooks_.board_recorded()) {
        try {
            hooks_.scan();
        } catch (const std::exception& failure) {
            console::print(std::string("Traceback: board scan failed: ") + failure.what());
        }
        // A board was found: pause the loop, tell the pass and skip the probe.
        if (hooks_.board_recorded()) {
            stop();
            handover::posting post;
            emit board_found();
            return;
        }
        report_scan_status(no_board_status());
    }
    // With a chip, the loop probes by reading the single field chem; any map noted afterwards ends
    // the overdue state.
    if (has_chip_) {
        handover::posting post;
        emit request_read_channel_list({"chem"});
    }
}

// A change only: the status bar needs no news five times a second.
void Data_Freshness_Mgr::report_scan_status(const status_kind& status) {
    // scan_status_ is touched only by the loop thread, so it needs no lock.
    if (status == scan_status_) {
        return;
    }
    scan_status_ = status;
    handover::posting post;
    emit request_status_list(status);
}

}  // namespace tarvic
