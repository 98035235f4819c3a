/*
 * Keeps bytes read from a port but not yet consumed in a fixed-capacity buffer, with the oldest
 * byte at index 0. peek tops the buffer up from the port through take_in when it holds fewer bytes
 * than asked, and returns the head without removing it. read removes bytes from the head and takes
 * any shortfall straight from the port, bypassing the buffer. Both paths add to the running count
 * of bytes taken in.
 */
#include "link/stream_window.h"

#include <algorithm>
#include <cstring>

#include "link/hex_dump.h"
#include "link/link_errors.h"
#include "link/serial_port.h"

namespace tarvic {
namespace {

// dump_head shows at most this many bytes of the content, then '...'.
constexpr std::size_t debug_dump_bytes = 20;

}  // namespace

StreamWindow::StreamWindow(serial_port& stream, std::size_t buffer_size, bool debug)
    : stream_(stream), buffer_(buffer_size, 0), debug_(debug) {
    if (buffer_size < 1)
        throw assertion_failure("buffer_size must be at least 1");
}

// Negative k counts back from the newest byte: with 5 bytes held, -1 gives position 4 and -5 gives
// position 0.
std::uint8_t StreamWindow::operator[](std::ptrdiff_t k) const {
    auto size = static_cast<std::ptrdiff_t>(content_size_);
    if (k < -size || k >= size)
        throw index_error("StreamWindow index out of range");
    return buffer_[static_cast<std::size_t>(k < 0 ? size + k : k)];
}

// An empty needle gives 0, because std::search then returns the start, even when the content is
// empty.
std::ptrdiff_t StreamWindow::find(std::span<const std::uint8_t> needle) const {
    auto c = content();
    auto at = std::search(c.begin(), c.end(), needle.begin(), needle.end());
    return at == c.end() && !needle.empty() ? -1 : at - c.begin();
}

std::string StreamWindow::dump_head() const {
    if (content_size_ == 0)
        return ".";
    auto shown = std::min(content_size_, debug_dump_bytes);
    std::string text;
    hex_dump_options one_line;
    one_line.number_of_bytes_per_line = std::nullopt;
    // Each written line replaces text, so only the last line the dump produces is kept.
    one_line.write = [&](std::string_view line) { text = line; };
    print_hex_bytes(content().first(shown), one_line);
    return ": " + text + (content_size_ > debug_dump_bytes ? "..." : "");
}

// Asks the port for everything it has waiting, never less than the missing count and never more
// than the free room. With 10 of 65536 bytes held, peek(16) and 100 bytes waiting, it asks for
// 100; with no room it reads nothing.
void StreamWindow::take_in(std::size_t num, std::size_t missing) {
    auto room = buffer_.size() - content_size_;
    auto want = std::min(std::max(stream_.bytes_waiting(), missing), room);
    if (want == 0)
        return;
    auto got = stream_.read(want);
    if (got.size() > want) {
        // More than the window has room for: a port that breaks its contract, not a reply.
        throw port_error("the port returned " + std::to_string(got.size()) + " bytes where " +
                         std::to_string(want) + " were asked for");
    }
    std::copy(got.begin(), got.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(content_size_));
    // The port may return fewer bytes than asked once its read time-out runs out, so only what
    // arrived is counted.
    content_size_ += got.size();
    taken_in_ += got.size();
    if (debug_) {
        print_to_screen("  peek(" + std::to_string(num) + ") read " + std::to_string(got.size()) +
                        " new bytes from stream. FIFO now has " + std::to_string(content_size_) +
                        " bytes" + dump_head());
    }
}

byte_string StreamWindow::peek(std::size_t num) {
    if (num < 1)
        throw assertion_failure("peek() needs a count of at least 1");
    // Clamping to the capacity keeps the request reachable; the result is still shorter than num
    // when the port delivers too few bytes.
    num = std::min(num, buffer_.size());
    if (debug_) {
        print_to_screen("peek(" + std::to_string(num) + ") called with FIFO containing " +
                        std::to_string(content_size_) + " bytes" + dump_head());
    }
    if (content_size_ < num)
        take_in(num, num - content_size_);
    auto shown = std::min(num, content_size_);
    return byte_string(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(shown));
}

byte_string StreamWindow::read(std::size_t num) {
    if (num < 1)
        throw assertion_failure("read() needs a count of at least 1");
    if (debug_) {
        print_to_screen("read(" + std::to_string(num) + ") called with " +
                        std::to_string(content_size_) + " bytes in FIFO" +
                        (content_size_ ? dump_head() : ""));
    }
    auto from_window = std::min(num, content_size_);
    byte_string result(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(from_window));
    // Moves the remaining content to the front so index 0 stays the oldest byte; the regions
    // overlap, which is why memmove is used.
    std::memmove(buffer_.data(), buffer_.data() + from_window, content_size_ - from_window);
    content_size_ -= from_window;
    // read does not clamp num to the capacity, and the part taken from the stream may come back
    // short.
    if (num > from_window) {
        auto rest = stream_.read(num - from_window);
        taken_in_ += rest.size();
        if (debug_) {
            print_to_screen("  read(" + std::to_string(num) + ") read " +
                            std::to_string(rest.size()) + " new bytes from stream. ");
        }
        result.insert(result.end(), rest.begin(), rest.end());
    }
    return result;
}

}  // namespace tarvic
