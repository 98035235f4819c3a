#pragma once
// Time texts: a UTC time with microseconds (the SQLite logs' records), and local times in any
// strftime form (file and table names, messages).

#include <chrono>
#include <string>

namespace tarvic {

using wall_clock = std::chrono::system_clock;

// "%Y-%m-%dT%H:%M:%S.%fZ": UTC, microseconds as six digits, then the letter Z.
std::string utc_timestamp(wall_clock::time_point time);

// The local time in a strftime form such as "%Y-%m-%d %H:%M:%S".
std::string local_time_text(wall_clock::time_point time, const char* format);

}  // namespace tarvic
