// The console's line history against the plainest keeper of the same lines: a queue of strings
// that drops its oldest while it holds too many lines or characters, the newest kept always.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "core/line_history.h"

namespace {

struct plain_history {
    std::size_t most_lines;
    std::size_t most_characters;
    std::deque<std::string> lines;
    std::size_t characters = 0;

    void add(const std::string& line) {
        lines.push_back(line);
        characters += line.size() + 1;
        while (lines.size() > 1 && (lines.size() > most_lines || characters > most_characters)) {
            characters -= lines.front().size() + 1;
            lines.pop_front();
        }
    }
};

struct limits_case {
    std::size_t most_lines;
    std::size_t most_characters;
    std::size_t longest_line;
};

// Lines of every length up to past the whole ring, so that they wrap round its end in every way,
// fill it by lines or by characters, and come longer than it.
TEST(LineHistory, KeepsWhatAQueueOfStringsKeepsWhereverTheLinesFallInItsRing) {
    for (const auto& [most_lines, most_characters, longest_line] :
         {limits_case{5, 40, 12}, limits_case{50, 40, 45}, limits_case{3, 1000, 900},
          limits_case{1, 10, 3}}) {
        tarvic::line_history history(most_lines, most_characters);
        plain_history plain{most_lines, most_characters, {}};
        std::mt19937 draw(7);
        for (int i = 0; i < 2000; ++i) {
            std::string line(draw() % (longest_line + 1), static_cast<char>('a' + i % 26));
            if (!line.empty()) {
                line.front() = '<';  // so that a line cut or shifted shows
                line.back() = '>';
            }
            history.add(line);
            plain.add(line);
            ASSERT_EQ(history.lines(),
                      std::vector<std::string>(plain.lines.begin(), plain.lines.end()))
                << "limits " << most_lines << " lines, " << most_characters
                << " characters, after line " << i;
        }
    }
}

}  // namespace
