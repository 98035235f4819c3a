#pragma once
// What travels between the register browser's views and the background worker: a read list of
// bit-field names, a write list of (name, raw value) pairs written in order, the channel-data
// map that answers a read (name to raw value, or to an error object), and a dump with its target.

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

// A dump: a raw read of every named field whose answer goes somewhere of the asker's choosing
// (a file). The answer carries the target back unchanged, so that dumps asked for in quick
// succession each reach their own file, whatever else waits between them.
struct dump_request {
    read_list names;
    std::string target;
};
struct dump_answer {
    channel_data_map data;
    std::string target;
};

}  // namespace tarvic
