#pragma once
// Waiting for a state that no descriptor, signal or Qt event reports, with a deadline.

#include <chrono>
#include <functional>

namespace tarvic::testing {

// Asks `holds` again every few milliseconds until it is true or the deadline passes; whether it
// came. A missed deadline is the caller's failure to report: it must not go on as if the state
// had come.
[[nodiscard]] bool wait_until(const std::function<bool()>& holds,
                              std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace tarvic::testing
