#pragma once
// Hex dumps of byte sequences for the link's debug output.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvic {

// Writes one line of text for the user (the link's standard output).
void print_to_screen(std::string_view text);

struct hex_dump_options {
    std::optional<std::size_t> number_of_bytes_per_line = 16;  // empty: all on one line
    std::optional<std::size_t> number_of_bytes_to_print;       // empty: all; tested between lines
    std::string prefix;
    std::string suffix;
    bool show_offsets = false;
    std::function<void(std::string_view)> write = print_to_screen;
};

// Writes the bytes as lines of two lower-case hex digits each, separated by blanks.
void print_hex_bytes(std::span<const std::uint8_t> the_bytes, const hex_dump_options& options = {});

// The bytes as two lower-case hex digits each, separated by blanks, on one line.
std::string hex_line(std::span<const std::uint8_t> the_bytes);

}  // namespace tarvic
