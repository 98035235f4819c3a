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

// Text from a device as it may be printed: printable ASCII stays, a backslash is doubled, and
// every other byte (control codes, anything beyond ASCII) becomes \xNN.
inline std::string escaped(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x" + hex(byte, 2);
        }
    }
    return shown;
}

}  // namespace tarvic::link_text
