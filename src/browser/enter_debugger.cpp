#include "browser/enter_debugger.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#endif

namespace tarvic {

#ifdef _WIN32

void enter_debugger() {
    if (IsDebuggerPresent())
        DebugBreak();
}

#elif defined(__linux__)

namespace {

// Whether a process traces this one: the "TracerPid:" line of /proc/self/status is not 0.
bool traced() {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = "TracerPid:";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10) != 0;
    }
    return false;
}

}  // namespace

void enter_debugger() {
    if (!traced())
        return;
    // A debugger stops on the trap. SIGTRAP is ignored meanwhile, so that a tracer that is no
    // debugger (strace, say) and hands the signal on does not end the process with it.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTRAP, &ignore, &previous);
    std::raise(SIGTRAP);
    sigaction(SIGTRAP, &previous, nullptr);
}

#else

void enter_debugger() {}

#endif

}  // namespace tarvic
