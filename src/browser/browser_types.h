#pragma once
// What travels between the register browser's views and the background worker: a read list of
// bit-field names, a write list of (name, raw value) pairs written in order, and the
// channel-data map that answers a read (name to raw value, or to an error object). The
// background worker declares the same three names.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace tarvic {

using read_list = std::vector<std::string>;
using write_list = std::vector<std::pair<std::string, value>>;
using channel_data_map = std::map<std::string, value>;

}  // namespace tarvic
