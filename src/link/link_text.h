#pragma once
// Small text helpers of the link's messages.

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarvic::link_text {

// The value as lower-case hex digits, zero-filled to at least `digits`, without prefix.
inline std::string hex(std::uint64_t value, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(value));
    return buf;
}

}  // namespace tarvic::link_text
