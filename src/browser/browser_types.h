#pragma once
// What travels between the register browser's views and the background worker: a read list of
// bit-field names, a write list of (name, raw value) pairs written in order, and the
// channel-data map that answers a read (name to raw value, or to an error object).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace tarvic {

// Bit-field names; order and repeats carry no meaning for the answer.
using read_list = std::vector<std::string>;
// (bit-field name, raw value) pairs, written in list order.
using write_list = std::vector<std::pair<std::string, value>>;
// Bit-field name to raw value, or to the error object that stands for its failed read.
using channel_data_map = std::map<std::string, value>;

}  // namespace tarvic
