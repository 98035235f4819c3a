/*
 * Polls the predicate, sleeping about 2 ms between tries through a poll on no descriptors, and
 * returns false once the steady-clock deadline has passed.
 */
#include "wait_until.h"

#include <poll.h>

namespace tarvic::testing {

bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        ::poll(nullptr, 0, 2);
    }
    return true;
}

}  // namespace tarvic::testing
