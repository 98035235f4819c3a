#include "app/stop_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>
#endif

namespace tarvic {

#ifdef Q_OS_UNIX
namespace {

int signal_pipe[2] = {-1, -1};

// Only an async-signal-safe write here; the GUI thread does the rest.
void forward_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void on_stop_signals(std::function<void()> stop) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) {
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
    action.sa_handler = forward_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#else
void on_stop_signals(std::function<void()>) {}
#endif

}  // namespace tarvic
