// The programs with a window go on when the reader of their output goes away (`2>&1 | head -2`).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_program.h"
#include "forked_child.h"

namespace {

using tarvic::testing::child_end;
using tarvic::testing::child_environment;
using tarvic::testing::child_program;
using tarvic::testing::exec_pointers;
using tarvic::testing::forked_child;

// A program with a window, on a simulated board of its own, and what it says once it is up.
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
            if (earlier[i])
                ::setenv(values[i].first, earlier[i]->c_str(), 1);
            else
                ::unsetenv(values[i].first);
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
        child_program board(TARVIC_BOARD_SIM, {"--edition", program.edition});
        const std::string pty = board.read_line();
        ASSERT_FALSE(pty.empty());
        char folder_name[] = "/tmp/closed_output_XXXXXX";
        ASSERT_NE(::mkdtemp(folder_name), nullptr);
        const std::filesystem::path folder = folder_name;

        // Built before the fork: the child only changes folder and starts the program.
        std::vector<std::string> env = child_environment({
            "TARVIC_EXTRA_PORTS=" + pty + "=1272:8005",
            "TARVIC_HOME=" + folder.string(),
            "QT_QPA_PLATFORM=offscreen",
            std::string("QT_PLUGIN_PATH=") + TARVIC_SOAK_PLUGINS,
            "QT_QPA_GENERIC_PLUGINS=tarvic-soak-driver",
        });
        std::vector<std::string> args = {program.path};
        const auto argv = exec_pointers(args);
        const auto envp = exec_pointers(env);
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
