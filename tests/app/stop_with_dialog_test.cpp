// A stop signal that comes while the user has left a dialog open: the dialog closes as if
// cancelled and the program ends in its own order, keeping what it keeps at every orderly stop.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "program_on_board.h"

namespace {

using tarvic::testing::child_end;
using tarvic::testing::program_on_board;

// A command of the soak driver and the answer to wait for.
using step = std::pair<std::string, std::string>;

struct left_open {
    const char* what;
    const char* path;
    const char* edition;
    const char* up;
    // Up to a dialog left open: the last step's answer names its window.
    std::vector<step> steps;
    // Whether a logger run goes on (of the field vin), whose samples the stop saves.
    bool logger_run;
};

// The first line of each data log in the folder.
std::vector<std::string> log_headers(const std::filesystem::path& folder) {
    std::vector<std::string> headers;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() == ".csv") {
            std::ifstream log(file.path());
            std::string header;
            std::getline(log, header);
            headers.push_back(header);
        }
    }
    return headers;
}

TEST(ProgramsWithAWindow, AStopSignalClosesADialogLeftOpenAndEndsTheProgramInOrder) {
    const std::vector<left_open> cases = {
        {"tarvic-gui: File > Dump Cached Data... during a logger run",
         TARVIC_GUI,
         "KP1",
         "EVB7315 Firmware Version",
         {{"trigger Show Logger", "chooses Show Logger"},
          {"click vin", "clicks vin"},
          {"type duration 600", "typed \"600\" into duration"},
          {"click start_button", "clicks start_button"},
          {"trigger Dump Cached Data...", "chooses Dump Cached Data..."},
          {"windows", "Save Dump file"}},
         true},
        {"tarvic-register-browser: File > Save As...",
         TARVIC_REGISTER_BROWSER,
         "WQ0",
         "demoboard EVB7315",
         {{"trigger Save As...", "chooses Save As..."}, {"windows", "Save file"}},
         false},
    };
    for (const left_open& c : cases) {
        SCOPED_TRACE(c.what);
        program_on_board started(c.path, c.edition);
        auto& running = started.program();
        ASSERT_TRUE(running.read_until(c.up));
        for (const auto& [command, answer] : c.steps) {
            running.write_input(command + "\n");
            ASSERT_TRUE(running.read_until(answer)) << command;
        }
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(running.pid(), SIGTERM);
        const child_end end = running.wait();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - signalled);
        std::printf("%s: from the signal to the end %lld ms\n", c.what,
                    static_cast<long long>(took.count()));
        EXPECT_EQ(end.how(), "exited with 0") << end.output;
        if (c.logger_run) {
            EXPECT_TRUE(end.said("Saved to ")) << end.output;
            EXPECT_EQ(log_headers(started.folder()),
                      std::vector<std::string>{"Datapoint,Elapsed Time,vin\r"});
        }
    }
}

}  // namespace
