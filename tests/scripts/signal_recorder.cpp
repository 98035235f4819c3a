// Stands in for a program run by scripts/with-board: says "ready", waits for SIGINT or SIGTERM
// and says which came and whether the simulated board (the link in TARVIC_EXTRA_PORTS) still
// answered then. Like a program without handlers of its own, it never sees a signal that it was
// started with ignored. After a minute without a signal it says so and ends.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

bool board_present() {
    const char* ports = std::getenv("TARVIC_EXTRA_PORTS");  // "PATH=VID:PID"
    if (!ports)
        return false;
    const std::string item(ports);
    std::error_code ignored;
    return std::filesystem::exists(item.substr(0, item.rfind('=')), ignored);
}

bool ignored_from_start(int signal_number) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler == SIG_IGN;
}

}  // namespace

int main() {
    sigset_t awaited;
    sigemptyset(&awaited);
    for (int signal_number : {SIGINT, SIGTERM}) {
        if (!ignored_from_start(signal_number))
            sigaddset(&awaited, signal_number);
    }
    sigprocmask(SIG_BLOCK, &awaited, nullptr);
    std::puts("ready");
    std::fflush(stdout);
    const timespec limit{60, 0};
    const int got = sigtimedwait(&awaited, nullptr, &limit);
    if (got < 0) {
        std::puts("no signal");
        return 1;
    }
    std::printf("got %s with the board %s\n", got == SIGINT ? "SIGINT" : "SIGTERM",
                board_present() ? "present" : "gone");
    return 0;
}
