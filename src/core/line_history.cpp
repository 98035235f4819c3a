/*
 * Keeps the newest console lines in two rings, allocated when the first line comes: characters end
 * to end, each line followed by a newline, and one length per line. add drops the oldest lines
 * until both limits leave room, then writes the line, wrapping past the ring's end. lines() walks
 * the length ring from first_line_ and reads each line back without its newline. A line too long
 * for the character ring empties both rings and is kept alone until the next line that fits.
 */
#include "core/line_history.h"

#include <algorithm>

namespace tarvic {

// Limits of zero become 1, so the modulo arithmetic below never divides by zero.
line_history::line_history(std::size_t most_lines, std::size_t most_characters)
    : most_lines_(std::max<std::size_t>(most_lines, 1)),
      most_characters_(std::max<std::size_t>(most_characters, 1)) {}

void line_history::add(std::string_view line) {
    const std::size_t length = line.size() + 1;
    // Too long for the ring: the older lines go, since the newest line stays whatever its length.
    if (length > most_characters_) {
        line_count_ = 0;
        character_count_ = 0;
        longer_than_the_ring_.assign(line);
        return;
    }
    // Swapping with an empty string frees the long line's buffer, which clear() would keep.
    std::string().swap(longer_than_the_ring_);
    take_rings();
    // Ends, since length fits in most_characters_: an empty ring always leaves room.
    while (line_count_ == most_lines_ || character_count_ + length > most_characters_) {
        drop_oldest();
    }
    // Example: a ring of 10, first at 6, 3 characters held, line "abcd": at = 9, "a" lands at 9,
    // "bcd" at 0 to 2, and the newline at 3.
    const std::size_t at = (first_character_ + character_count_) % most_characters_;
    write_at(at, line);
    write_at((at + line.size()) % most_characters_, "\n");
    length_[(first_line_ + line_count_) % most_lines_] = static_cast<std::uint32_t>(length);
    ++line_count_;
    character_count_ += length;
}

std::vector<std::string> line_history::lines() const {
    if (!longer_than_the_ring_.empty()) {
        return {longer_than_the_ring_};
    }
    std::vector<std::string> out;
    out.reserve(line_count_);
    std::size_t at = first_character_;
    for (std::size_t i = 0; i < line_count_; ++i) {
        const std::size_t length = length_[(first_line_ + i) % most_lines_];
        out.push_back(read_at(at, length - 1));  // without its end
        at = (at + length) % most_characters_;
    }
    return out;
}

// The ring's characters from `at` on, carried over its end to its start.
void line_history::write_at(std::size_t at, std::string_view part) {
    const std::size_t before_the_end = std::min(part.size(), most_characters_ - at);
    std::copy_n(part.data(), before_the_end, text_.get() + at);
    std::copy_n(part.data() + before_the_end, part.size() - before_the_end, text_.get());
}

std::string line_history::read_at(std::size_t at, std::size_t count) const {
    const std::size_t before_the_end = std::min(count, most_characters_ - at);
    std::string out(text_.get() + at, before_the_end);
    out.append(text_.get(), count - before_the_end);
    return out;
}

void line_history::drop_oldest() {
    const std::size_t length = length_[first_line_];
    first_line_ = (first_line_ + 1) % most_lines_;
    --line_count_;
    first_character_ = (first_character_ + length) % most_characters_;
    character_count_ -= length;
}

// Taken uninitialised: pages that no line has reached yet cost nothing.
void line_history::take_rings() {
    if (!text_) {
        text_.reset(new char[most_characters_]);
        length_.reset(new std::uint32_t[most_lines_]);
    }
}

}  // namespace tarvic
