#pragma once
// The stand-alone browser's queue for channel-data maps from an outside feeder: thread-safe,
// never waiting, at most five maps.

#include <QMetaType>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "browser/browser_types.h"

namespace tarvic {

class passive_data_queue {
  public:
    static constexpr std::size_t capacity = 5;

    // Appends the map; false, leaving the queue as it is, when it holds five already.
    bool try_put(channel_data_map data);
    // The oldest map, or nothing when the queue is empty.
    std::optional<channel_data_map> try_get();
    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::deque<channel_data_map> maps_;
};

}  // namespace tarvic

Q_DECLARE_METATYPE(tarvic::passive_data_queue*)
