#pragma once
// Turns SIGINT and SIGTERM into an orderly stop on the GUI thread (POSIX; nothing elsewhere).

#include <functional>

namespace tarvic {

// `stop` runs on the GUI thread, once per signal received.
void on_stop_signals(std::function<void()> stop);

}  // namespace tarvic
