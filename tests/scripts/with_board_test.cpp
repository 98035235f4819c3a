// scripts/with-board as the demo runs it: SIGTERM or SIGINT to the script's own process reaches
// the program while the simulated board still answers, the script ends with the program, and the
// board stops after it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "child_program.h"

namespace {

using tarvic::testing::child_program;

// How many processes name `text` on their command line.
int processes_naming(const std::string& text) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream cmdline(entry.path() / "cmdline");
        const std::string words{std::istreambuf_iterator<char>(cmdline), {}};
        count += words.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

struct handed_signal {
    int number;
    const char* name;
};

void PrintTo(const handed_signal& s, std::ostream* out) {
    *out << s.name;
}

class WithBoard : public ::testing::TestWithParam<handed_signal> {};

TEST_P(WithBoard, HandsTheSignalToTheProgramAndStopsTheBoardAfterIt) {
    child_program script(WITH_BOARD_SCRIPT, {"KP0", "--", SIGNAL_RECORDER},
                         {std::string("TARVIC_BOARD_SIM=") + TARVIC_BOARD_SIM});
    std::string link;
    const std::string ports_line = "TARVIC_EXTRA_PORTS=";
    for (auto line = script.read_line(20000); line != "ready"; line = script.read_line(20000)) {
        ASSERT_FALSE(line.empty()) << "the program did not start";
        if (line.starts_with(ports_line))
            link = line.substr(ports_line.size(), line.rfind('=') - ports_line.size());
    }
    ASSERT_FALSE(link.empty());
    ASSERT_EQ(processes_naming(link), 1);  // the simulated board

    script.send_signal(GetParam().number);
    EXPECT_EQ(script.read_rest(90000),
              std::string("got ") + GetParam().name + " with the board present\n");
    EXPECT_EQ(script.exit_code(), 0);
    EXPECT_EQ(processes_naming(link), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(link).parent_path()));
}

INSTANTIATE_TEST_SUITE_P(Signals, WithBoard,
                         ::testing::Values(handed_signal{SIGTERM, "SIGTERM"},
                                           handed_signal{SIGINT, "SIGINT"}),
                         [](const ::testing::TestParamInfo<handed_signal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
