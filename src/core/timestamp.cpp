/*
 * Turns system-clock time points into text: calendar_parts splits whole seconds into calendar
 * fields with the platform's reentrant call, and formatted writes them through strftime.
 * utc_timestamp adds the microseconds itself, as strftime has no field for them.
 */
#include "core/timestamp.h"

#include <ctime>

namespace tarvic {

namespace {

// The calendar parts of the time, in UTC or in local time.
std::tm calendar_parts(std::time_t time, bool utc) {
    std::tm parts{};
#ifdef _WIN32
    utc ? gmtime_s(&parts, &time) : localtime_s(&parts, &time);
#else
    utc ? gmtime_r(&time, &parts) : localtime_r(&time, &parts);
#endif
    return parts;
}

std::string formatted(const std::tm& parts, const char* format) {
    // strftime returns 0 when the result does not fit in 64 bytes, so an over-long form gives an
    // empty string.
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

}  // namespace

std::string utc_timestamp(wall_clock::time_point time) {
    // floor rounds toward the past, so a time before the epoch still gets a fraction from 0 to
    // 999999: -0.5 s is second -1 plus 500000 µs.
    const auto since_epoch = std::chrono::floor<std::chrono::microseconds>(time.time_since_epoch());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    const std::tm parts = calendar_parts(whole, true);
    const std::string micro = std::to_string((since_epoch - seconds).count());  // 0 to 999999
    return formatted(parts, "%Y-%m-%dT%H:%M:%S.") + std::string(6 - micro.size(), '0') + micro +
           "Z";
}

std::string local_time_text(wall_clock::time_point time, const char* format) {
    return formatted(calendar_parts(wall_clock::to_time_t(time), false), format);
}

}  // namespace tarvic
