/*
 * Turns wall-clock time points into text. utc_timestamp gives UTC text with six microsecond digits
 * and a trailing Z. local_time_text formats local time with the caller's strftime format. Both
 * build the broken-down time through the reentrant per-platform calls (gmtime_s/gmtime_r,
 * localtime_s/localtime_r), not through gmtime and localtime with their shared buffer.
 */
#include "register_log/timestamp.h"

#include <ctime>

namespace tarvic {

namespace {

std::tm utc_parts(std::time_t time) {
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &time);
#else
    gmtime_r(&time, &parts);
#endif
    return parts;
}

std::tm local_parts(std::time_t time) {
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &time);
#else
    localtime_r(&time, &parts);
#endif
    return parts;
}

std::string formatted(const std::tm& parts, const char* format) {
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

}  // namespace

std::string utc_timestamp(wall_clock::time_point time) {
    const auto since_epoch = std::chrono::floor<std::chrono::microseconds>(time.time_since_epoch());
    // Flooring rather than truncating keeps the remainder from 0 to 999999 for times before 1970:
    // -1.5 s floors to -2 s and leaves 500000 µs.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    const std::tm parts = utc_parts(whole);
    const std::string micro = std::to_string((since_epoch - seconds).count());  // 0 to 999999
    // Zeros pad the microseconds on the left to six digits: 42 µs gives "42", written as
    // ".000042Z".
    return formatted(parts, "%Y-%m-%dT%H:%M:%S.") + std::string(6 - micro.size(), '0') + micro +
           "Z";
}

std::string local_time_text(wall_clock::time_point time, const char* format) {
    return formatted(local_parts(wall_clock::to_time_t(time)), format);
}

}  // namespace tarvic
