// Stands in for a program run by scripts/with-board: says which descriptors beyond its standard
// ones it was given ("holds N -> ..." a line each), then "ready", waits for SIGINT or SIGTERM and
// says which came and whether the simulated board (the link in TARVIC_EXTRA_PORTS) still
// answered then, and ends at once with STATUS (0 when not given).
// Like a program without handlers of its own, it never sees a signal that it was started with
// ignored. After a minute without a signal it says so and ends with 1.
// Usage: signal_recorder [STATUS]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "descriptors.h"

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

int main(int argc, char** argv) {
    for (const std::string& held : tarvic::testing::descriptors_held()) {
        std::printf("holds %s\n", held.c_str());
    }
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
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
