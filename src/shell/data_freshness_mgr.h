#pragma once
// The refresh thread: every 0.2 s it requests the bit fields of the current tab, probes the board
// with a read of `chem` when no data have come back for more than 1.0 s, scans for a board while
// none is recorded, and turns each channel-data map into the status that the status bar shows.

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "browser/background_worker.h"
#include "link/evb7315_connect.h"
#include "shell/board_status.h"

namespace tarvic {

// The refresh thread's board scan, which runs five times a second while no board is found: what
// the scan says, or its failure, is printed only when it differs from what it said the time
// before. A board port held by another program and a listed port that does not exist are states
// of a machine without a usable board, each told in one plain line.
class quiet_scan {
  public:
    using scan_function = std::function<void(scan_report& said)>;
    explicit quiet_scan(scan_function scan);
    void operator()();

  private:
    scan_function scan_;
    std::shared_ptr<scan_report> last_said_;
};

class Data_Freshness_Mgr : public QThread {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds CONF_DELAY{200};
    static constexpr std::chrono::milliseconds no_data_limit{1000};

    struct board_hooks {
        // Whether the board record holds a port.
        std::function<bool()> board_recorded;
        // Scans the ports for the board, filling the board record (runs on the refresh thread).
        std::function<void()> scan;
    };

    Data_Freshness_Mgr(bool has_chip, board_hooks hooks, QObject* parent = nullptr);
    ~Data_Freshness_Mgr() override;

    // Pauses the loop after its current cycle.
    void stop();
    // Resumes the loop, starting the thread when it has not run yet. A restart right after a stop
    // is never lost: the loop pauses rather than ends.
    void restart();
    bool running() const;
    // Disarms, ends the loop and waits for the thread.
    void close();

    // Seconds since the last channel-data map of the process (shared by every pass).
    static void note_channel_data();

  public slots:
    // Arms the thread with the fields of the current tab and requests them at once.
    void request_read_all(const tarvic::read_list& names);
    // Disarms: no further periodic reads.
    void clean_channel_list();
    // Classifies a map: board faults are reported with every map that holds one, any other kind
    // only when it differs from the status shown last.
    void check_board_status(const tarvic::channel_data_map& data);

  signals:
    void request_read_channel_list(const tarvic::read_list& names);
    void request_status_list(const tarvic::status_kind& kind);
    // A scan found a board while none was recorded: the pass should end with status 1.
    void board_found();

  protected:
    void run() override;

  private:
    bool wait_until_running();
    bool pause(std::chrono::milliseconds span);
    void emit_armed_list();
    void probe_or_scan();
    void report_scan_status(const status_kind& status);

    const bool has_chip_;
    board_hooks hooks_;
    // The standard library's, not Qt's, so that thread checkers see the flags' locking.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool dfm_running_ = true;
    bool closing_ = false;
    bool dfm_read_request_flag_ = false;
    bool dfm_channel_list_flag_ = false;
    read_list dfm_channel_list_;
    // What the last scan without a board reported to the status bar (the loop's own).
    status_kind scan_status_;
};

}  // namespace tarvic
