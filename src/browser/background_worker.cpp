#include "browser/background_worker.h"

#include <set>
#include <string_view>

#include "browser/write_failure_words.h"
#include "core/console.h"
#include "core/handover.h"
#include "engine/tarvic.h"
#include "link/link_errors.h"
#include "link/serial_port.h"

namespace tarvic {

namespace {

constexpr const char* logger_name = "board_io.customer_lab_gui";

std::unique_ptr<background_worker>& single_instance() {
    static std::unique_ptr<background_worker> instance;
    return instance;
}

std::set<std::string> name_set(const read_list& names) {
    return {names.begin(), names.end()};
}

// A failure that is none of the system's own kinds, as it stands in an answer: of the root kind.
class unexpected_failure : public error {
  public:
    using error::error;
    const char* kind() const noexcept override { return "error"; }
    error_ptr clone() const override { return std::make_shared<unexpected_failure>(*this); }
};

// The error as the system prints it: its kind and its text.
std::string printed_form(const std::exception& failure) {
    const auto* known = dynamic_cast<const error*>(&failure);
    std::string kind = known ? known->kind() : "exception";
    return kind + "('" + failure.what() + "')";
}

// The board's own answer to a write it did not take (a NACK, a PEC error, an unknown command) or
// a write it did not answer in time: expected while a board misbehaves, so it is reported as the
// failed write it is, not as an unexpected failure of the worker.
bool refused_by_board(const std::exception& failure) {
    return dynamic_cast<const SMBus_Exception*>(&failure) || dynamic_cast<const timeout*>(&failure);
}

// A write whose request went out and whose answer never came back (a narrower field's read before
// the write fails with receive_timeout instead, and then nothing was written).
bool unanswered_write(const std::exception& failure) {
    const auto* known = dynamic_cast<const error*>(&failure);
    return known && std::string_view(known->kind()) == "timeout";
}

// A write whose answer never came, in words for everyone, after "Write".
std::string unconfirmed_text(const std::string& name) {
    return " of " + name +
           " unconfirmed: the board did not answer in time, so the chip may hold the new value; "
           "the next read shows which.";
}

// A failed write as the console prints it, after "Write" or "Traceback: write": with the
// failure's kind and the link's own text.
std::string write_failure_text(const std::string& name, const std::exception& failure) {
    if (unanswered_write(failure)) {
        return unconfirmed_text(name);
    }
    return " of " + name + " failed: " + printed_form(failure);
}

// The same failure as the status line and the write dialog tell it, in words.
std::string write_failure_said(const std::string& name, const std::exception& failure) {
    if (unanswered_write(failure)) {
        return "Write" + unconfirmed_text(name);
    }
    return "Write of " + name + " failed: " + write_failure_words(failure);
}

// What went wrong, for a caller that names the field in words of its own.
std::string write_failure_reason(const std::exception& failure) {
    if (unanswered_write(failure)) {
        return "the write went unanswered; the next read shows whether the chip took it";
    }
    return write_failure_words(failure);
}

void log_info(const std::string& text) {
    console::log(logger_name, console::level::info, text);
}

}  // namespace

worker_traffic traffic_of(const Tarvic& chip) {
    return {
        [&chip](const read_list& names) { return chip.read_bitfield_list(names, false); },
        [&chip](const std::string& name, const value& raw) {
            chip.unformatted_bf_write(name, raw);
        },
    };
}

const char* kind_text(worker_request::kind k) {
    switch (k) {
        case worker_request::kind::read:
            return "read";
        case worker_request::kind::write:
            return "write";
        case worker_request::kind::dump:
            return "dump";
        case worker_request::kind::call:
            return "call";
    }
    return "unknown";
}

background_worker::background_worker(worker_traffic traffic, QObject* parent)
    : QThread(parent), traffic_(std::move(traffic)) {
    qRegisterMetaType<read_list>();
    qRegisterMetaType<write_list>();
    qRegisterMetaType<channel_data_map>();
    qRegisterMetaType<dump_request>();
    qRegisterMetaType<dump_answer>();
    qRegisterMetaType<background_operation>();
}

background_worker::~background_worker() {
    close();
}

background_worker* background_worker::getInstance(const Tarvic& chip) {
    auto& instance = single_instance();
    if (!instance) {
        instance = std::make_unique<background_worker>(traffic_of(chip));
    }
    return instance.get();
}

void background_worker::releaseInstance() {
    single_instance().reset();
}

void background_worker::stop() {
    std::lock_guard lock(mutex_);
    running_ = false;
}

void background_worker::restart() {
    {
        std::lock_guard lock(mutex_);
        if (closing_) {
            return;
        }
        running_ = true;
        wake_.notify_all();
    }
    start();  // no effect while the thread runs; the loop sees running_ again
}

bool background_worker::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void background_worker::refuse_writes(const std::string& reason) {
    std::lock_guard lock(mutex_);
    write_refusal_ = reason;
}

void background_worker::accept_writes() {
    std::lock_guard lock(mutex_);
    write_refusal_.reset();
}

void background_worker::close() {
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            closing_ = true;
            close_deadline_ = clock_() + close_bound;
        }
        wake_.notify_all();
    }
    wait();
    // Qt's end of the thread is hidden from thread checkers; the loop's last release of this
    // lock is not, and orders what the loop did before whatever follows here.
    std::lock_guard ended(mutex_);
}

bool background_worker::past_close_deadline() const {
    std::lock_guard lock(mutex_);
    return clock_() >= close_deadline_;
}

std::size_t background_worker::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void background_worker::read_channel_list(const read_list& names) {
    handover::received();  // the refresh thread's lists come through Qt's queue
    std::lock_guard lock(mutex_);
    const auto wanted = name_set(names);
    // An equal waiting read answers this one too, unless a write or call waits between them:
    // the answer must show what they changed.
    for (auto request = queue_.rbegin(); request != queue_.rend(); ++request) {
        if (request->what == worker_request::kind::write ||
            request->what == worker_request::kind::call) {
            break;
        }
        if (request->what == worker_request::kind::read && name_set(request->names) == wanted) {
            return;
        }
    }
    queue_.push_back({worker_request::kind::read, names, {}, {}, {}});
    wake_.notify_all();
}

void background_worker::write_channel_list(const write_list& writes) {
    std::optional<std::string> refusal;
    {
        std::lock_guard lock(mutex_);
        refusal = write_refusal_;
    }
    if (refusal) {
        refuse(writes, *refusal);
        return;
    }
    post({worker_request::kind::write, {}, writes, {}, {}});
}

// Announced from the event loop, as a failure from the worker's thread comes: whoever posted the
// write has noted it by then (a page, the words of the entry that wrote it).
void background_worker::refuse(const write_list& writes, const std::string& reason) {
    for (const auto& [name, raw] : writes) {
        const std::string message = "Write of " + name + " refused while " + reason;
        console::print(message);
        QMetaObject::invokeMethod(
            this,
            [this, name = QString::fromStdString(name), message = QString::fromStdString(message),
             said = QString::fromStdString("not written while " + reason)] {
                emit write_failed(name, message, said);
            },
            Qt::QueuedConnection);
    }
}

void background_worker::dump_channel_list(const dump_request& request) {
    post({worker_request::kind::dump, request.names, {}, {}, request.target});
}

void background_worker::background_call(const background_operation& op) {
    post({worker_request::kind::call, {}, {}, op, {}});
}

void background_worker::post(worker_request request) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(request));
    wake_.notify_all();
}

// Waits for the next request while running; false once the worker closes with nothing left.
bool background_worker::take(worker_request& request, bool& closing) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || (running_ && !queue_.empty()); });
    closing = closing_;
    if (queue_.empty()) {
        return false;
    }
    request = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void background_worker::run() {
    worker_request request;
    bool closing = false;
    while (take(request, closing)) {
        try {
            perform(request, closing);
        } catch (const std::exception& failure) {
            report_failure(request, failure);
        } catch (...) {
            report_failure(request, unexpected_failure("unknown exception"));
        }
    }
    report_unmade_writes();
}

void background_worker::report_unmade_writes() {
    std::vector<std::string> unmade;
    {
        std::lock_guard lock(mutex_);
        unmade.swap(unmade_writes_);
    }
    if (unmade.empty()) {
        return;
    }
    std::string names;
    for (const auto& name : unmade) {
        names += (names.empty() ? "" : ", ") + name;
    }
    console::print("Not written, the board did not answer in time before closing: " + names);
}

void background_worker::perform(const worker_request& request, bool closing) {
    switch (request.what) {
        case worker_request::kind::read:
        case worker_request::kind::dump:
            if (!closing) {
                read_and_answer(request);
            }
            return;
        case worker_request::kind::write:
            write_in_order(request.writes, closing);
            return;
        case worker_request::kind::call:
            if (request.op) {
                request.op();
            }
            return;
    }
    console::log(logger_name, console::level::warning, "background worker broken");
}

// Port faults become advice for the user; anything else is reported as unexpected. Reads and
// dumps never get here: read_and_answer answers every one of them.
void background_worker::report_failure(const worker_request& request,
                                       const std::exception& failure) {
    const std::string repr = printed_form(failure);
    const char* what = kind_text(request.what);
    if (dynamic_cast<const write_timeout_error*>(&failure)) {
        log_info("No connection to QLV/NVQ demoboard.");
        log_info(
            "    If you're sure that a board is connected, try unplugging and replugging the USB "
            "cable to the demoboard.");
        log_info(
            "    For best reliability, connect the demoboard directly to computer WITHOUT going "
            "through any external hubs.");
    } else if (dynamic_cast<const port_error*>(&failure) ||
               dynamic_cast<const no_serial_object*>(&failure)) {
        // Windows names a held port "Access is denied"; our own ports raise it as port_busy.
        if (dynamic_cast<const port_busy*>(&failure) ||
            repr.find("Access is denied") != std::string::npos) {
            log_info(
                "Another program (e.g. another GUI instance?) is already connected to the "
                "demoboard.\n    Please exit that program and retry your " +
                std::string(what));
        } else {
            log_info(
                "I don't see any QLV/NVQ demoboards connected right now. \n    Please plug one in "
                "and retry your " +
                std::string(what) + ".");
        }
        return;
    } else {
        console::print("Unexpected exception in background_worker.run():\n  " + repr);
    }
    console::log(logger_name, console::level::debug, repr);
}

// A failed read still gets its answer: every name maps to the one error object, which is of the
// root kind when the failure is none of the system's own.
void background_worker::read_and_answer(const worker_request& request) {
    channel_data_map answer;
    error_ptr failed;
    try {
        answer = traffic_.read_raw(request.names);
    } catch (const error& failure) {
        failed = failure.clone();
    } catch (const std::exception& failure) {
        failed = std::make_shared<unexpected_failure>(failure.what());
    } catch (...) {
        failed = std::make_shared<unexpected_failure>("unknown exception");
    }
    if (failed) {
        answer.clear();
        for (const auto& name : request.names) {
            answer[name] = failed;
        }
    }
    handover::posting post;
    if (request.what == worker_request::kind::dump) {
        emit dump_data_ready({std::move(answer), request.target});
    } else {
        emit channel_data_ready(answer);
    }
}

// Stops at the first failing pair: the rest of the list is not written. A refusal of the board
// ends the request here; other failures go on to the worker's classification. While closing,
// pairs left when the close bound has passed are only named.
void background_worker::write_in_order(const write_list& writes, bool closing) {
    for (const auto& [name, raw] : writes) {
        if (closing && past_close_deadline()) {
            std::lock_guard lock(mutex_);
            unmade_writes_.push_back(name);
            continue;
        }
        log_info("Write " + name + " to " + to_text(raw));
        try {
            traffic_.write_raw(name, raw);
        } catch (const std::exception& failure) {
            const std::string text = write_failure_text(name, failure);
            {
                handover::posting post;
                emit write_failed(QString::fromStdString(name),
                                  QString::fromStdString(write_failure_said(name, failure)),
                                  QString::fromStdString(write_failure_reason(failure)));
            }
            if (refused_by_board(failure)) {
                console::print("Write" + text);
                return;
            }
            console::print("Traceback: write" + text);
            throw;
        }
    }
}

}  // namespace tarvic
