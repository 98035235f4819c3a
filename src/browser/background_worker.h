#pragma once
// The one thread through which the views reach the chip: reads, writes, dumps and calls are
// queued here from the GUI thread and performed one at a time, in the order posted, on the
// worker's own thread. Results leave only through the two queued signals. Posting never blocks
// the GUI thread, also while the worker is stopped: writes, dumps and calls are never dropped,
// and a read is merged into an equal one already waiting. Every read and dump gets its answer,
// whatever fails; a write that fails is announced with write_failed. Only while writes are
// refused (a data-logger run) is a write turned away at once, and announced as failed.

#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_types.h"
#include "core/error.h"
#include "engine/value.h"

namespace tarvic {

class Tarvic;

// An operation run on the worker's thread.
using background_operation = std::function<void()>;

// What the worker asks of the chip object: a raw list read and a raw single-field write.
struct worker_traffic {
    std::function<channel_data_map(const read_list&)> read_raw;
    std::function<void(const std::string& name, const value& raw)> write_raw;
};

// The chip object's raw list read and raw write.
worker_traffic traffic_of(const Tarvic& chip);

// One queued request: its kind and the argument of that kind.
struct worker_request {
    enum class kind { read, write, dump, call };
    kind what = kind::read;
    read_list names;          // read, dump
    write_list writes;        // write
    background_operation op;  // call
    std::string target;       // dump: handed back with its answer
};

// The request's kind as the system's texts name it: "read", "write", "dump" or "call".
const char* kind_text(worker_request::kind k);

class background_worker : public QThread {
    Q_OBJECT
  public:
    using clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long close() goes on with the writes that wait; the rest are named and dropped.
    static constexpr std::chrono::milliseconds close_bound{3000};

    explicit background_worker(worker_traffic traffic, QObject* parent = nullptr);
    ~background_worker() override;

    // The single worker of the pass, built on the first call; later calls ignore the chip.
    static background_worker* getInstance(const Tarvic& chip);
    // Closes and releases the single worker, so that the next getInstance builds a new one.
    static void releaseInstance();

    // Pauses the loop after the request in progress; requests posted meanwhile wait.
    void stop();
    // Resumes a stopped worker, starting its thread when it is not running. Never lost: the
    // loop pauses instead of ending, so a restart that follows a stop always takes effect.
    void restart();
    bool running() const;
    // While refused, a write that is posted is not queued: each of its pairs is announced with
    // write_failed, after the caller has gone on (as a failure from the worker's thread is), as
    // "not written while " and `reason` (what holds the board, and what to do), and nothing of it
    // reaches the board. For a stop that may last days (a
    // data-logger run), in which a queued write would land long after the user made it.
    void refuse_writes(const std::string& reason);
    void accept_writes();
    // Performs the writes and calls still waiting (reads and dumps have nobody left to answer),
    // for at most close_bound, ends the thread and waits for it. Writes not made by then (a board
    // that is gone makes each one wait its time-out and rescan) are printed by name.
    void close();

    std::size_t waiting() const;
    // The time that bounds close(); tests set it.
    void set_clock(clock now) { clock_ = std::move(now); }

  public slots:
    // Posts a read, unless a waiting read has the same set of names and no write or call waits
    // behind that read.
    void read_channel_list(const tarvic::read_list& names);
    void write_channel_list(const tarvic::write_list& writes);
    void dump_channel_list(const tarvic::dump_request& request);
    void background_call(const tarvic::background_operation& op);

  signals:
    void channel_data_ready(const tarvic::channel_data_map& data);
    void dump_data_ready(const tarvic::dump_answer& answer);
    // A write of the field failed or went unanswered; `message` says what went wrong, for the
    // user (for a write the board did not answer: that the chip may hold the new value), and
    // `reason` says the same without naming the field, for a page that names it in its own
    // words ("the chip refused the write (NACK)").
    void write_failed(const QString& name, const QString& message, const QString& reason);

  protected:
    void run() override;

  private:
    bool take(worker_request& request, bool& closing);
    void post(worker_request request);
    void refuse(const write_list& writes, const std::string& reason);
    void perform(const worker_request& request, bool closing);
    void report_failure(const worker_request& request, const std::exception& failure);
    void read_and_answer(const worker_request& request);
    void write_in_order(const write_list& writes, bool closing);
    bool past_close_deadline() const;
    void report_unmade_writes();

    worker_traffic traffic_;
    // The standard library's, not Qt's, so that thread checkers see the queue's locking.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<worker_request> queue_;
    bool running_ = true;
    bool closing_ = false;
    std::optional<std::string> write_refusal_;
    std::chrono::steady_clock::time_point close_deadline_;
    clock clock_ = [] { return std::chrono::steady_clock::now(); };
    std::vector<std::string> unmade_writes_;
};

}  // namespace tarvic

Q_DECLARE_METATYPE(tarvic::read_list)
Q_DECLARE_METATYPE(tarvic::write_list)
Q_DECLARE_METATYPE(tarvic::channel_data_map)
Q_DECLARE_METATYPE(tarvic::dump_request)
Q_DECLARE_METATYPE(tarvic::dump_answer)
Q_DECLARE_METATYPE(tarvic::background_operation)
