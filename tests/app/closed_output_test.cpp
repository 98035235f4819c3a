// The programs with a window go on when the reader of their output goes away (`2>&1 | head -2`).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"
#include "forked_child.h"

extern char** environ;

namespace {

using tarvic::testing::child_end;
using tarvic::testing::child_program;
using tarvic::testing::forked_child;

// A program with a window, on a simulated board of its own, and what it says once it is up.
struct gui_program {
    const char* path;
    const char* edition;
    const char* up;
};

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

TEST(ProgramsWithAWindow, GoOnWhenTheReaderOfTheirOutputGoesAway) {
    for (const gui_program& program :
         {gui_program{TARVIC_GUI, "KP1", "EVB7315 Firmware Version"},
          gui_program{TARVIC_REGISTER_BROWSER, "WQ0", "demoboard EVB7315"}}) {
        SCOPED_TRACE(program.path);
        child_program board(TARVIC_BOARD_SIM, {"--edition", program.edition});
        const std::string pty = board.read_line();
        ASSERT_FALSE(pty.empty());
        char folder_name[] = "/tmp/closed_output_XXXXXX";
        ASSERT_NE(::mkdtemp(folder_name), nullptr);
        const std::filesystem::path folder = folder_name;

        // Built before the fork: the child only changes folder and starts the program.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            env.emplace_back(*e);
        }
        env.push_back("TARVIC_EXTRA_PORTS=" + pty + "=1272:8005");
        env.push_back("TARVIC_HOME=" + folder.string());
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back(std::string("QT_PLUGIN_PATH=") + TARVIC_SOAK_PLUGINS);
        env.push_back("QT_QPA_GENERIC_PLUGINS=tarvic-soak-driver");
        std::vector<std::string> args = {program.path};
        const auto argv = pointers(args);
        const auto envp = pointers(env);
        forked_child running([&] {
            if (::chdir(folder.c_str()) == 0) {
                ::execve(program.path, argv.data(), envp.data());
            }
            ::_exit(127);
        });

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
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
