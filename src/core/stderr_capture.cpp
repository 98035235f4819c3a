#include "core/stderr_capture.h"

#include <string>

#include "core/console.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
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

// What a dying process still needs of the capture. A fatal signal's handler may neither lock nor
// allocate, so the two descriptors wait here for it.
std::atomic<int> dying_pipe_out{-1};
std::atomic<int> dying_real{-1};
// Set while the reader holds bytes it took from the pipe but has not yet written out.
std::atomic<bool> bytes_in_hand{false};

constexpr int fatal_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction earlier_actions[std::size(fatal_signals)];

// A process that dies takes the pipe's reader with it: its last words (an abort's reason, a
// sanitizer's report) would be lost. So descriptor 2 becomes the real standard error again and
// what the pipe still holds is written there, with system calls only.
void pass_on_before_dying() {
    const int pipe_out = dying_pipe_out.exchange(-1);
    const int real = dying_real.load();
    if (pipe_out < 0 || real < 0) {
        return;
    }
    ::dup2(real, 2);
    // Bytes the reader took a moment ago are written by the reader; give it a little time (it
    // may itself be the thread that dies, so the wait is bounded).
    const timespec a_millisecond{0, 1'000'000};
    for (int waited = 0; bytes_in_hand && waited < 200; ++waited) {
        ::nanosleep(&a_millisecond, nullptr);
    }
    ::fcntl(pipe_out, F_SETFL, ::fcntl(pipe_out, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_out, buffer, sizeof buffer)) > 0;) {
        for (ssize_t done = 0, w; done < n; done += w) {
            if ((w = ::write(real, buffer + done, static_cast<std::size_t>(n - done))) <= 0) {
                return;
            }
        }
    }
}

// Hands the signal back to whoever had it before (the system, a sanitizer, a crash reporter),
// which then ends the process as if this handler had never been there. A fault strikes again
// when the handler returns; a signal that a process sent (kill, abort) is sent again, and
// arrives once the handler has returned.
extern "C" void on_fatal_signal(int signal_number, siginfo_t* info, void*) {
    pass_on_before_dying();
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        if (fatal_signals[i] == signal_number) {
            ::sigaction(signal_number, &earlier_actions[i], nullptr);
        }
    }
    if (info->si_code <= 0) {  // sent by a process, not by a fault
        ::raise(signal_number);
    }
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

void watch_for_dying(int pipe_out, int real) {
    dying_real = real;
    dying_pipe_out = pipe_out;
    give_this_thread_a_signal_stack();
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        ::sigaction(fatal_signals[i], &action, &earlier_actions[i]);
    }
#ifdef TARVIC_SANITIZED
    __sanitizer_set_death_callback(pass_on_before_dying);
#endif
}

void stop_watching_for_dying() {
#ifdef TARVIC_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        ::sigaction(fatal_signals[i], &earlier_actions[i], nullptr);
    }
    dying_pipe_out = -1;
    dying_real = -1;
}

}  // namespace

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

    // The capture in effect, for with_real_stderr and exit().
    static std::mutex active_mutex;
    static state* active;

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
        char buffer[4096];
        pollfd ready[2] = {{pipe_out, POLLIN, 0}, {wake_out, POLLIN, 0}};
        for (;;) {
            if (::poll(ready, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (ready[0].revents != 0) {
                bytes_in_hand = true;
                const ssize_t n = ::read(pipe_out, buffer, sizeof buffer);
                if (n > 0) {
                    pass_on(buffer, static_cast<std::size_t>(n));
                } else {
                    bytes_in_hand = false;
                }
                if (n == 0 || (n < 0 && errno != EINTR)) {
                    break;
                }
            }
            if (ready[1].revents != 0) {
                drain();
                break;
            }
        }
        if (!partial.empty()) {
            show(partial);
        }
    }

    // Ends read_until_woken.
    void wake() const {
        while (::write(wake_in, "", 1) < 0 && errno == EINTR) {
        }
    }

    // Descriptor 2 becomes the real standard error again; whatever was written before is in the
    // pipe now, and the reader hands it all on before it ends. Caller holds active_mutex.
    void stop() {
        stop_watching_for_dying();
        std::fflush(stderr);
        ::dup2(real, 2);
        wake();
        if (reader.get_id() == std::this_thread::get_id()) {
            reader.detach();  // exit() called while a line was handed on: the reader cannot wait
        } else {
            reader.join();
        }
    }

    static void stop_active() {
        std::lock_guard lock(active_mutex);
        if (active) {
            active->stop();
            active = nullptr;
        }
    }

    // exit() and quick_exit() end the process while the reader may still hold its last lines,
    // and without a destructor for the capture in main(): the capture in effect stops first.
    static void stop_active_at_exit() {
        static std::once_flag registered;
        std::call_once(registered, [] {
            std::atexit(stop_active);
            std::at_quick_exit(stop_active);
        });
    }

    // What the pipe still holds once descriptor 2 is the real standard error again.
    void drain() {
        char buffer[4096];
        ::fcntl(pipe_out, F_SETFL, ::fcntl(pipe_out, F_GETFL) | O_NONBLOCK);
        for (;;) {
            const ssize_t n = ::read(pipe_out, buffer, sizeof buffer);
            if (n > 0) {
                pass_on(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                return;
            }
        }
    }

    // The bytes as they came to the real standard error, and each whole line to the console.
    void pass_on(const char* bytes, std::size_t size) {
        console::write_to_stderr({bytes, size});
        bytes_in_hand = false;
        partial.append(bytes, size);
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

    // The line stands on the real standard error already: a console that fails loses only its
    // own copy, and nothing of it comes back here.
    static void show(std::string_view line) {
        const console::output_scope handing_on;
        try {
            console::show_captured(line);
        } catch (...) {
        }
    }
};

std::mutex stderr_capture::state::active_mutex;
stderr_capture::state* stderr_capture::state::active = nullptr;

stderr_capture::stderr_capture() {
    auto made = std::make_unique<state>();
    if (!made->open()) {
        return;
    }
    made->reader = std::thread([s = made.get()] { s->read_until_woken(); });
    console::set_real_stderr(made->real_stream);
    std::fflush(stderr);
    if (::dup2(made->pipe_in, 2) < 0) {
        console::set_real_stderr(nullptr);
        made->wake();
        made->reader.join();
        return;
    }
    watch_for_dying(made->pipe_out, made->real);
    state::stop_active_at_exit();
    std::lock_guard lock(state::active_mutex);
    state::active = made.get();
    state_ = std::move(made);
}

stderr_capture::~stderr_capture() {
    if (!state_) {
        return;
    }
    state::stop_active();  // this one, unless exit() has stopped it already
    console::set_real_stderr(nullptr);
}

void stderr_capture::with_real_stderr(const std::function<void()>& start) {
    std::lock_guard lock(state::active_mutex);
    const state* active = state::active;
    if (!active) {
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
