#pragma once
// The newest lines of the console, oldest first, within a limit of lines and a limit of characters
// (line ends counted); the newest line stays whatever its length.
//
// The lines lie end to end in one ring of characters, and their lengths in a second ring, both
// taken once. As strings of their own, scattered among what each pass of the application takes and
// frees, lines that come and go all day would each keep a page of freed memory resident.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvic {

class line_history {
  public:
    line_history(std::size_t most_lines, std::size_t most_characters);

    void add(std::string_view line);
    std::vector<std::string> lines() const;

  private:
    void drop_oldest();
    void take_rings();
    void write_at(std::size_t at, std::string_view part);
    std::string read_at(std::size_t at, std::size_t count) const;

    std::size_t most_lines_;
    std::size_t most_characters_;
    std::unique_ptr<char[]> text_;             // most_characters_, once the first line comes
    std::unique_ptr<std::uint32_t[]> length_;  // most_lines_ lengths, line ends counted
    std::size_t first_line_ = 0;               // in length_
    std::size_t line_count_ = 0;
    std::size_t first_character_ = 0;  // in text_
    std::size_t character_count_ = 0;
    std::string longer_than_the_ring_;  // the newest line, when it does not fit
};

}  // namespace tarvic
