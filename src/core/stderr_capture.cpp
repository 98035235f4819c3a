#include "core/stderr_capture.h"

#include <string>

#include "core/console.h"

#ifndef _WIN32
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
// gcc says so with __SANITIZE_*__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVIC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVIC_SANITIZED 1
#endif
#endif
#ifdef TARVIC_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace tarvic {

#ifndef _WIN32

namespace {

// What a dying process still needs of the capture. A handler of a signal may neither lock nor
// allocate, so the two descriptors wait here for it.
std::atomic<int> dying_pipe_out{-1};
std::atomic<int> dying_real{-1};
// Set once a dying process hands the pipe on itself: the reader takes no more bytes from it.
std::atomic<bool> handing_over{false};
// The thread (as the system numbers it) that holds bytes taken from the pipe and not yet written
// out or kept in held_line; 0 when none.
std::atomic<pid_t> bytes_held_by{0};

// What goes to the real standard error goes in whole lines, each write at most PIPE_BUF bytes,
// which a pipe or a terminal takes in one piece: a line that came through the pipe whole (one
// write, at most PIPE_BUF bytes) is never torn by a line that another thread prints meanwhile.
// The reader takes the pipe's bytes a buffer at a time, with no regard to line ends; the start of
// a line whose end is still in the pipe waits here for it. A line without its end while the pipe
// holds nothing more (its writer wrote it in pieces), or one longer than a write, goes on as it
// is. The reader keeps this line, and a dying process writes it out before what the pipe holds.
char held_line[PIPE_BUF];
std::atomic<std::size_t> held_size{0};

// How much of `bytes` goes on now: every whole line, and the start of a line too unless its end
// may still come and it fits in held_line.
std::size_t ready_to_write(const char* bytes, std::size_t size, bool line_may_go_on) {
    const void* last = ::memrchr(bytes, '\n', size);
    const std::size_t whole =
        last ? static_cast<std::size_t>(static_cast<const char*>(last) - bytes) + 1 : 0;
    return line_may_go_on && size - whole < sizeof held_line ? whole : size;
}

// Writes `bytes` with `write` in pieces of at most PIPE_BUF bytes, each ending at a line end where
// one lies within reach; false when a write fails.
template <typename Write>
bool write_in_whole_lines(const char* bytes, std::size_t size, Write write) {
    for (std::size_t done = 0; done < size;) {
        std::size_t piece = std::min<std::size_t>(size - done, PIPE_BUF);
        if (done + piece < size) {
            const void* last = ::memrchr(bytes + done, '\n', piece);
            piece =
                last ? static_cast<std::size_t>(static_cast<const char*>(last) - (bytes + done)) + 1
                     : piece;
        }
        if (!write(bytes + done, piece)) {
            return false;
        }
        done += piece;
    }
    return true;
}

// Whether the pipe holds bytes that have not been read yet.
bool bytes_unread(int pipe_out) {
    int unread = 0;
    return ::ioctl(pipe_out, FIONREAD, &unread) == 0 && unread > 0;
}

// The faults, which strike again when their handler returns, and the signals that report a
// failure (abort): the capture takes them whoever had them (a sanitizer, a crash reporter) and
// hands each back to that one.
constexpr int failure_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Every other signal whose default action ends the process. The capture takes one only where
// that action stands: a program that handles or ignores it ends (or not) in its own way.
constexpr int other_ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTRAP, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGSYS,  SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// What each signal that the capture took did before; a signal not taken has its flag off.
struct sigaction earlier_actions[NSIG];
bool taken[NSIG];
std::atomic<bool> watching{false};

timespec now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec from_now(long nanoseconds) {
    timespec t = now();
    t.tv_nsec += nanoseconds;
    t.tv_sec += t.tv_nsec / 1'000'000'000;
    t.tv_nsec %= 1'000'000'000;
    return t;
}

// Milliseconds from now until `deadline`, at least 0.
int ms_until(const timespec& deadline) {
    const timespec t = now();
    const long long ms =
        (deadline.tv_sec - t.tv_sec) * 1000LL + (deadline.tv_nsec - t.tv_nsec) / 1'000'000;
    return ms > 0 ? static_cast<int>(ms) : 0;
}

// Writes the bytes unless the descriptor (non-blocking) has no room for them before the deadline.
bool write_before(int fd, const char* bytes, std::size_t size, const timespec& deadline) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = ::write(fd, bytes + done, size - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        pollfd room{fd, POLLOUT, 0};
        const bool may_retry = written < 0 && (errno == EINTR || errno == EAGAIN) &&
                               ms_until(deadline) > 0 && ::poll(&room, 1, ms_until(deadline)) != 0;
        if (!may_retry) {
            return false;
        }
    }
    return true;
}

// A process that dies takes the pipe's reader with it: its last words (an abort's reason, a
// sanitizer's report) would be lost. So descriptor 2 becomes the real standard error again and
// what the pipe still holds is written there, with system calls only. A dying process must die:
// a real standard error that takes nothing more (its reader has stopped) gets what fits within a
// fifth of a second, and the rest is lost.
void hand_over_before_dying() {
    const int pipe_out = dying_pipe_out.exchange(-1);
    const int real = dying_real.load();
    if (pipe_out < 0 || real < 0) {
        return;
    }
    handing_over = true;
    ::dup2(real, 2);
    const timespec deadline = from_now(200'000'000);
    // Bytes the reader took a moment ago are written by the reader: give it a little time (unless
    // it is the thread that dies).
    const pid_t this_thread = ::gettid();
    const timespec a_millisecond{0, 1'000'000};
    while (bytes_held_by != 0 && bytes_held_by != this_thread && ms_until(deadline) > 0) {
        ::nanosleep(&a_millisecond, nullptr);
    }
    // Non-blocking while the process dies; put back, since others may share the description.
    const int real_flags = ::fcntl(real, F_GETFL);
    ::fcntl(real, F_SETFL, real_flags | O_NONBLOCK);
    ::fcntl(pipe_out, F_SETFL, ::fcntl(pipe_out, F_GETFL) | O_NONBLOCK);
    // The line that the reader holds comes first; a second dying thread finds pipe_out taken.
    static char pending[2 * PIPE_BUF];
    std::size_t size = held_size.exchange(0);
    std::memcpy(pending, held_line, size);
    const auto write_out = [&](const char* bytes, std::size_t n) {
        return write_before(real, bytes, n, deadline);
    };
    for (bool more = true; more;) {
        const ssize_t n = ::read(pipe_out, pending + size, PIPE_BUF);
        more = n > 0 || (n < 0 && errno == EINTR);
        size += n > 0 ? static_cast<std::size_t>(n) : 0;
        const std::size_t ready = ready_to_write(pending, size, more);
        if (!write_in_whole_lines(pending, ready, write_out)) {
            break;
        }
        size -= ready;
        std::memmove(pending, pending + ready, size);
    }
    ::fcntl(real, F_SETFL, real_flags);
}

// A fault of the running code, as opposed to a signal that a process sent (kill, raise, abort)
// or that the system sent for a limit or a timer: it strikes again when the handler returns.
bool strikes_again(int signal_number, const siginfo_t* info) {
    const bool fault = signal_number == SIGSEGV || signal_number == SIGBUS ||
                       signal_number == SIGFPE || signal_number == SIGILL;
    return fault && info->si_code > 0;
}

// Hands the signal back to whoever had it before (the system, a sanitizer, a crash reporter),
// which then ends the process as if this handler had never been there. A fault strikes again
// when the handler returns; any other signal is sent again, and arrives once the handler has
// returned.
extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    hand_over_before_dying();
    ::sigaction(signal_number, &earlier_actions[signal_number], nullptr);
    if (!strikes_again(signal_number, info)) {
        ::raise(signal_number);
    }
}

bool is_ours(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == on_ending_signal;
}

// Starts the reader with the signals that are sent to the process (kill, a timer) blocked, so
// that such a signal goes to one of the program's threads: the reader would take a signal that
// those threads block to wait for it, and, ended while it writes the bytes it holds, would lose
// them. What the reader's own doing brings about (a fault, a write to a closed pipe, abort)
// still reaches it.
std::thread start_reader(std::function<void()> read) {
    sigset_t sent;
    sigfillset(&sent);
    for (const int own :
         {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGPIPE, SIGXFSZ}) {
        sigdelset(&sent, own);
    }
    struct mask_put_back {
        sigset_t mask;
        ~mask_put_back() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } this_threads;
    ::pthread_sigmask(SIG_BLOCK, &sent, &this_threads.mask);
    return std::thread(std::move(read));  // takes this thread's mask
}

// A thread whose stack has run out can run a handler only on a stack of its own. The thread that
// makes the capture (the main thread) gets one unless it has one already (a sanitizer's); others
// that overflow die of the fault without handing the pipe on.
void give_this_thread_a_signal_stack() {
    alignas(16) static char signal_stack[64 * 1024];
    static std::atomic<bool> given{false};
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0 ||
        given.exchange(true)) {
        return;
    }
    stack_t ours{};
    ours.ss_sp = signal_stack;
    ours.ss_size = sizeof signal_stack;
    ::sigaltstack(&ours, nullptr);
}

// Installs the capture's handler for the signal, keeping what it did before; with
// `only_where_default` not where the program (or a library) handles or ignores the signal already.
void take_over(int signal_number, const struct sigaction& action, bool only_where_default) {
    struct sigaction earlier {};
    ::sigaction(signal_number, nullptr, &earlier);
    const bool by_default = (earlier.sa_flags & SA_SIGINFO) == 0 && earlier.sa_handler == SIG_DFL;
    if (only_where_default && !by_default) {
        return;
    }
    earlier_actions[signal_number] = earlier;
    taken[signal_number] = ::sigaction(signal_number, &action, nullptr) == 0;
}

void watch_for_dying(int pipe_out, int real) {
    dying_real = real;
    dying_pipe_out = pipe_out;
    handing_over = false;
    give_this_thread_a_signal_stack();
    struct sigaction action {};
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);  // a second signal waits until the pipe is handed on
    for (const int signal_number : failure_signals) {
        take_over(signal_number, action, false);
    }
    for (const int signal_number : other_ending_signals) {
        take_over(signal_number, action, true);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        take_over(signal_number, action, true);
    }
#ifdef TARVIC_SANITIZED
    __sanitizer_set_death_callback(hand_over_before_dying);
#endif
    watching = true;
}

// Each signal goes back to what it did before, unless the program has installed a handler of its
// own since: that one stays.
void stop_watching_for_dying() {
    if (!watching.exchange(false)) {
        return;
    }
#ifdef TARVIC_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction now {};
        if (taken[signal_number] && ::sigaction(signal_number, nullptr, &now) == 0 &&
            is_ours(now)) {
            ::sigaction(signal_number, &earlier_actions[signal_number], nullptr);
        }
        taken[signal_number] = false;
    }
    dying_pipe_out = -1;
    dying_real = -1;
}

}  // namespace

// Where what the reader takes from the pipe goes: to the real standard error always, and as lines
// to the console unless the process is ending by a console's doing.
enum class handing { to_console, to_real_stderr_only };

// The descriptors of one capture and the thread that reads its pipe.
struct stderr_capture::state {
    int real = -1;  // the real standard error, kept; owned by real_stream once that is open
    std::FILE* real_stream = nullptr;
    int pipe_out = -1;
    int pipe_in = -1;  // kept, so that descriptor 2 can take it again after with_real_stderr
    int wake_out = -1;
    int wake_in = -1;
    std::string partial;  // the start of a line whose end has not come yet
    std::thread reader;
    std::atomic<bool> stop_taken{false};

    // The capture made and not yet destroyed, for with_real_stderr and exit().
    static std::atomic<state*> current;
    // Held while a thread other than the reader stops the capture or switches descriptor 2, so
    // that exit() on a third thread waits for the last lines. The reader never takes it: a
    // thread that holds it may be waiting for the reader.
    static std::mutex stop_mutex;
    // The capture whose pipe this thread reads.
    static thread_local state* read_here;

    ~state() {
        if (real_stream) {
            std::fclose(real_stream);
        } else if (real >= 0) {
            ::close(real);
        }
        for (int fd : {pipe_out, pipe_in, wake_out, wake_in}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    bool open() {
        int pipe_fds[2];
        int wake_fds[2];
        real = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (real < 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            return false;
        }
        pipe_out = pipe_fds[0];
        pipe_in = pipe_fds[1];
        if (::pipe2(wake_fds, O_CLOEXEC) != 0) {
            return false;
        }
        wake_out = wake_fds[0];
        wake_in = wake_fds[1];
        real_stream = ::fdopen(real, "w");
        if (!real_stream) {
            return false;
        }
        std::setvbuf(real_stream, nullptr, _IONBF, 0);
        return true;
    }

    // Until woken: every byte that comes through the pipe is handed on.
    void read_until_woken() {
        read_here = this;
        pollfd ready[2] = {{pipe_out, POLLIN, 0}, {wake_out, POLLIN, 0}};
        for (;;) {
            if (::poll(ready, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (ready[0].revents != 0 && !pass_on_next(handing::to_console)) {
                break;
            }
            if (ready[1].revents != 0) {
                drain(handing::to_console);
                break;
            }
        }
        if (!partial.empty() && !handing_over) {
            show(partial);
        }
    }

    // Ends read_until_woken.
    void wake() const {
        while (::write(wake_in, "", 1) < 0 && errno == EINTR) {
        }
    }

    // Takes on stopping this capture; false when another thread has taken it on.
    bool take_stop() { return !stop_taken.exchange(true); }

    // Descriptor 2 becomes the real standard error again; whatever was written before is in the
    // pipe now, and the reader hands it all on before it ends. Not on the reader.
    void stop() {
        stop_watching_for_dying();
        std::fflush(stderr);
        ::dup2(real, 2);
        wake();
        reader.join();
    }

    // exit() called by a console listener, on the reader: it cannot wait for itself, so it hands
    // on here what the pipe still holds, to the real standard error only (the console that ends
    // the process gets no more lines). A thread that stops the capture meanwhile waits for the
    // reader, which ends only with the process.
    void stop_on_reader() {
        take_stop();
        stop_watching_for_dying();
        ::dup2(real, 2);
        drain(handing::to_real_stderr_only);
    }

    // exit() ends the process without a destructor for the capture in main(), while the reader
    // may still hold the last lines: the capture stops first.
    static void stop_at_exit() {
        if (read_here) {
            read_here->stop_on_reader();
            return;
        }
        std::lock_guard lock(stop_mutex);
        state* s = current;
        if (s && s->take_stop()) {
            s->stop();
        }
    }

    // quick_exit() may be called by a signal handler that interrupted a thread holding a lock
    // (the console's, which the reader needs too): it hands the pipe on as a dying process does.
    static void register_exit_handlers() {
        static std::once_flag registered;
        std::call_once(registered, [] {
            std::atexit(stop_at_exit);
            std::at_quick_exit(hand_over_before_dying);
        });
    }

    // What the pipe still holds once descriptor 2 is the real standard error again.
    void drain(handing to) {
        ::fcntl(pipe_out, F_SETFL, ::fcntl(pipe_out, F_GETFL) | O_NONBLOCK);
        while (pass_on_next(to)) {
        }
    }

    // Takes what the pipe holds (at most a buffer's worth) and hands it on; false at the pipe's
    // end, when it holds nothing (non-blocking), or when a dying process hands it on itself.
    bool pass_on_next(handing to) {
        bytes_held_by = ::gettid();
        if (handing_over) {
            bytes_held_by = 0;
            return false;
        }
        char taken[2 * PIPE_BUF];  // the held line, then what the pipe gives
        const std::size_t held = held_size;
        std::memcpy(taken, held_line, held);
        const ssize_t n = ::read(pipe_out, taken + held, PIPE_BUF);
        if (n <= 0) {
            bytes_held_by = 0;
            return n < 0 && errno == EINTR;
        }
        held_size = 0;
        const std::size_t size = held + static_cast<std::size_t>(n);
        const std::size_t ready = ready_to_write(taken, size, bytes_unread(pipe_out));
        write_in_whole_lines(taken, ready, [](const char* bytes, std::size_t piece) {
            console::write_to_stderr(std::string_view(bytes, piece));
            return true;
        });
        std::memcpy(held_line, taken + ready, size - ready);
        held_size = size - ready;
        bytes_held_by = 0;
        if (to == handing::to_console) {
            show_lines(std::string_view(taken + held, static_cast<std::size_t>(n)));
        }
        return true;
    }

    // Each whole line to the console; they stand on the real standard error already.
    void show_lines(std::string_view bytes) {
        partial.append(bytes);
        std::size_t start = 0;
        for (std::size_t end; (end = partial.find('\n', start)) != std::string::npos;
             start = end + 1) {
            show(std::string_view(partial).substr(start, end - start));
        }
        partial.erase(0, start);
        while (partial.size() >= longest_line) {
            show(std::string_view(partial).substr(0, longest_line));
            partial.erase(0, longest_line);
        }
    }

    // A console that fails loses only its own copy, and nothing of it comes back here.
    static void show(std::string_view line) {
        const console::output_scope handing_on;
        try {
            console::show_captured(line);
        } catch (...) {
        }
    }
};

std::atomic<stderr_capture::state*> stderr_capture::state::current{nullptr};
std::mutex stderr_capture::state::stop_mutex;
thread_local stderr_capture::state* stderr_capture::state::read_here = nullptr;

stderr_capture::stderr_capture() {
    auto made = std::make_unique<state>();
    if (!made->open()) {
        return;
    }
    made->reader = start_reader([s = made.get()] { s->read_until_woken(); });
    console::set_real_stderr(made->real_stream);
    std::fflush(stderr);
    if (::dup2(made->pipe_in, 2) < 0) {
        console::set_real_stderr(nullptr);
        made->wake();
        made->reader.join();
        return;
    }
    watch_for_dying(made->pipe_out, made->real);
    state::register_exit_handlers();
    state::current = made.get();
    state_ = std::move(made);
}

stderr_capture::~stderr_capture() {
    if (!state_) {
        return;
    }
    std::unique_lock lock(state::stop_mutex);
    if (!state_->take_stop()) {
        // exit(), under way on another thread, has stopped the capture or is stopping it, and
        // ends the process: what it uses must stay until then.
        lock.unlock();
        static_cast<void>(state_.release());
        for (;;) {
            ::pause();
        }
    }
    state_->stop();
    state::current = nullptr;
    console::set_real_stderr(nullptr);
}

void stderr_capture::with_real_stderr(const std::function<void()>& start) {
    std::lock_guard lock(state::stop_mutex);
    const state* active = state::current;
    if (!active || active->stop_taken) {
        start();
        return;
    }
    struct pipe_again {
        int pipe_in;
        ~pipe_again() {
            std::fflush(stderr);
            ::dup2(pipe_in, 2);
        }
    };
    std::fflush(stderr);
    ::dup2(active->real, 2);
    const pipe_again put_back{active->pipe_in};
    start();
}

#else

struct stderr_capture::state {};

stderr_capture::stderr_capture() = default;

stderr_capture::~stderr_capture() = default;

void stderr_capture::with_real_stderr(const std::function<void()>& start) {
    start();
}

#endif

}  // namespace tarvic
