/*
 * Formats byte spans as lower-case hex text and hands it out line by line. print_hex_bytes cuts
 * the span into chunks of the per-line count and renders each chunk with hex_line. It can put the
 * chunk's starting offset in front and wraps the result in prefix and suffix before calling
 * options.write, which defaults to print_to_screen.
 */
#include "link/hex_dump.h"

#include "core/console.h"
#include "link/link_text.h"

namespace tarvic {

void print_to_screen(std::string_view text) {
    console::print(text);
}

std::string hex_line(std::span<const std::uint8_t> the_bytes) {
    std::string line;
    // Each byte takes two digits plus one blank.
    line.reserve(the_bytes.size() * 3);
    for (std::size_t i = 0; i < the_bytes.size(); ++i) {
        if (i)
            line += ' ';
        line += link_text::hex(the_bytes[i], 2);
    }
    return line;
}

void print_hex_bytes(std::span<const std::uint8_t> the_bytes, const hex_dump_options& options) {
    std::size_t printed = 0;
    while (printed < the_bytes.size()) {
        // The limit is tested only before a line, so whole lines are printed: with 16 bytes per
        // line, a limit of 20 and 40 bytes, 32 bytes come out.
        if (options.number_of_bytes_to_print && printed >= *options.number_of_bytes_to_print)
            break;
        // A per-line count of 0 gives an empty chunk, which the check below stops on.
        auto per_line = options.number_of_bytes_per_line.value_or(the_bytes.size());
        auto line_bytes =
            the_bytes.subspan(printed, std::min(per_line, the_bytes.size() - printed));
        if (line_bytes.empty())
            break;
        // The offset is the index of the line's first byte in six digits: the second line of 16
        // starts "000010: ".
        std::string line = options.show_offsets ? link_text::hex(printed, 6) + ": " : "";
        options.write(options.prefix + line + hex_line(line_bytes) + options.suffix);
        printed += line_bytes.size();
    }
}

}  // namespace tarvic
