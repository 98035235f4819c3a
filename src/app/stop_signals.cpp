#include "app/stop_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <iterator>
#endif

namespace tarvic {

#ifdef Q_OS_UNIX
namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM};
struct sigaction earlier_actions[std::size(stop_signals)];
int signal_pipe[2] = {-1, -1};
// When the first stop signal came, on the monotonic clock in nanoseconds; 0 before it.
std::atomic<long long> first_stop_at{0};
static_assert(std::atomic<long long>::is_always_lock_free);

long long monotonic_now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);                 // async-signal-safe
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec + 1;  // never 0
}

// The signal as if this handler had never been there: whoever had it before (the capture of
// standard error, which hands on its last lines) or the default action, which ends the process.
void end_by(int signal_number) {
    for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
        if (stop_signals[i] == signal_number) {
            struct sigaction action = earlier_actions[i];
            if (action.sa_handler == SIG_IGN) {
                action.sa_handler = SIG_DFL;
            }
            ::sigaction(signal_number, &action, nullptr);
        }
    }
    ::raise(signal_number);  // arrives once this handler has returned
}

// Only async-signal-safe calls here; the GUI thread does the rest.
void on_stop_signal(int signal_number) {
    const long long now = monotonic_now();
    long long first = 0;
    if (!first_stop_at.compare_exchange_strong(first, now)) {
        if (now - first >= std::chrono::nanoseconds(one_stop_request).count()) {
            end_by(signal_number);
        }
        return;
    }
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

void ignore_closed_output() {
    ::signal(SIGPIPE, SIG_IGN);
}

void on_stop_signals(std::function<void()> stop) {
    // Close-on-exec: a program started from here (the firmware tool, which outlives this one)
    // holds neither end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [stop] {
        char byte = 0;
        if (::read(signal_pipe[0], &byte, 1) == 1) {
            stop();
        }
    });
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
        ::sigaction(stop_signals[i], &action, &earlier_actions[i]);
    }
}
#else
void ignore_closed_output() {}

void on_stop_signals(std::function<void()>) {}
#endif

}  // namespace tarvic
