// The programs with a window go on when the reader of their output goes away (`2>&1 | head -2`).
#include <gtest/gtest.h>

#include <csignal>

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

TEST(ProgramsWithAWindow, GoOnWhenTheReaderOfTheirOutputGoesAway) {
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
