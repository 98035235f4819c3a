// The programs with a window go on when the reader of their output goes away (`2>&1 | head -2`).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_on_board.h"

namespace {

using tarvic::testing::child_end;
using tarvic::testing::program_on_board;

// A program with a window, the edition of its simulated board, and what it says once it is up.
struct gui_program {
    const char* path;
    const char* edition;
    const char* up;
};

// Values that a developer may have exported, which the test's own must override: with these the
// programs would find no board, no platform, and keep their files elsewhere.
class exported_by_the_developer {
  public:
    exported_by_the_developer() {
        for (const auto& [name, value] : values) {
            const char* before = ::getenv(name);
            earlier.emplace_back(before ? std::optional<std::string>(before) : std::nullopt);
            ::setenv(name, value, 1);
        }
    }
    ~exported_by_the_developer() {
        for (std::size_t i = 0; i < std::size(values); ++i) {
            if (earlier[i]) {
                ::setenv(values[i].first, earlier[i]->c_str(), 1);
            } else {
                ::unsetenv(values[i].first);
            }
        }
    }

  private:
    static constexpr std::pair<const char*, const char*> values[] = {
        {"TARVIC_EXTRA_PORTS", "/dev/no-such-board=1272:8005"},
        {"TARVIC_HOME", "/nonexistent/the developer's files"},
        {"QT_QPA_PLATFORM", "no-such-platform"},
    };
    std::vector<std::optional<std::string>> earlier;
};

TEST(ProgramsWithAWindow, GoOnWhenTheReaderOfTheirOutputGoesAway) {
    const exported_by_the_developer exported;
    for (const gui_program& program :
         {gui_program{TARVIC_GUI, "KP1", "EVB7315 Firmware Version"},
          gui_program{TARVIC_REGISTER_BROWSER, "WQ0", "demoboard EVB7315"}}) {
        SCOPED_TRACE(program.path);
        program_on_board started(program.path, program.edition);
        auto& running = started.program();
        ASSERT_TRUE(running.read_until(program.up));
        running.close_output();
        // The soak driver answers each line of its input on standard error: a write to the
        // closed pipe, on the GUI thread before the stop below.
        running.write_input("say something\n");
        const bool answered = running.wait_until_input_taken();
        ::kill(running.pid(), SIGTERM);
        const child_end end = running.wait();
        EXPECT_EQ(end.how(), "exited with 0");
        EXPECT_TRUE(answered);
    }
}

}  // namespace
