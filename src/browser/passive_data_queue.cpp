/*
 * Each call holds the one mutex for its whole body, so a feeder thread's try_put and the window's
 * try_get never see the deque half changed, and neither call waits for room or for data.
 */
#include "browser/passive_data_queue.h"

namespace tarvic {

bool passive_data_queue::try_put(channel_data_map data) {
    std::lock_guard lock(mutex_);
    if (maps_.size() >= capacity) {
        return false;
    }
    maps_.push_back(std::move(data));
    return true;
}

std::optional<channel_data_map> passive_data_queue::try_get() {
    std::lock_guard lock(mutex_);
    if (maps_.empty()) {
        return std::nullopt;
    }
    channel_data_map data = std::move(maps_.front());
    maps_.pop_front();
    return data;
}

std::size_t passive_data_queue::size() const {
    std::lock_guard lock(mutex_);
    return maps_.size();
}

}  // namespace tarvic
