// scripts/with-board as the demo runs it: SIGTERM or SIGINT to the script's own process reaches
// the program while the simulated board still answers, the script ends with the program and with
// its exit status, however the signal comes, and the board stops after it. The program holds none
// of the script's descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "child_program.h"
#include "descriptors.h"
#include "wait_until.h"

namespace {

using tarvic::testing::child_program;
using tarvic::testing::descriptors_passed_on;
using tarvic::testing::process_group;
using tarvic::testing::wait_until;

// The command line of process `pid`, its words joined by NUL; empty once the process is gone
// (a process that ends while it is read is no failure).
std::string command_line(const std::string& pid) {
    std::string words;
    const int fd = ::open(("/proc/" + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return words;
    char chunk[4096];
    for (ssize_t got = ::read(fd, chunk, sizeof chunk); got > 0;
         got = ::read(fd, chunk, sizeof chunk))
        words.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return words;
}

// The command lines that hold `text`.
std::vector<std::string> command_lines_naming(const std::string& text) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string words = command_line(entry.path().filename().string());
        if (words.find(text) != std::string::npos)
            found.push_back(words);
    }
    return found;
}

// Whether no process names the board's link and the link's temporary folder is gone.
bool nothing_left_of(const std::string& link) {
    return command_lines_naming(link).empty() &&
           !std::filesystem::exists(std::filesystem::path(link).parent_path());
}

// scripts/with-board running signal_recorder, with `recorder_args`, on the simulated board.
class board_run {
  public:
    explicit board_run(const std::vector<std::string>& recorder_args = {},
                       process_group group = process_group::the_tests)
        : script(WITH_BOARD_SCRIPT, with_recorder(recorder_args),
                 {std::string("TARVIC_BOARD_SIM=") + TARVIC_BOARD_SIM}, group) {}

    // Reads up to the program's "ready": the board's link and the descriptors that the program
    // holds. False when the program did not start.
    bool read_up_to_ready() {
        const std::string ports_line = "TARVIC_EXTRA_PORTS=";
        const std::string holds = "holds ";
        for (auto line = script.read_line(20000); line != "ready"; line = script.read_line(20000)) {
            if (line.empty())
                return false;
            if (line.starts_with(ports_line))
                link = line.substr(ports_line.size(), line.rfind('=') - ports_line.size());
            if (line.starts_with(holds))
                program_holds.push_back(line.substr(holds.size()));
        }
        return !link.empty();
    }

    child_program script;
    std::string link;
    std::vector<std::string> program_holds;

  private:
    static std::vector<std::string> with_recorder(const std::vector<std::string>& recorder_args) {
        std::vector<std::string> args = {"KP0", "--", SIGNAL_RECORDER};
        args.insert(args.end(), recorder_args.begin(), recorder_args.end());
        return args;
    }
};

struct handed_signal {
    int number;
    const char* name;
};

void PrintTo(const handed_signal& s, std::ostream* out) {
    *out << s.name;
}

class WithBoard : public ::testing::TestWithParam<handed_signal> {};

TEST_P(WithBoard, HandsTheSignalToTheProgramAndStopsTheBoardAfterIt) {
    board_run run;
    ASSERT_TRUE(run.read_up_to_ready()) << "the program did not start";
    ASSERT_EQ(command_lines_naming(run.link).size(), 1u);  // the simulated board

    run.script.send_signal(GetParam().number);
    EXPECT_EQ(run.script.read_rest(90000),
              std::string("got ") + GetParam().name + " with the board present\n");
    EXPECT_EQ(run.script.exit_code(), 0);
    EXPECT_TRUE(nothing_left_of(run.link));
}

// A program that ends at once on the signal may be gone, and reaped, by the time the script has
// handed the signal on: the script still ends with the program's own status. So too when the
// signal reaches the whole process group (Ctrl-C in a terminal, a tool that kills the group),
// script, program and board together. Several runs at a time, as on a busy machine.
TEST_P(WithBoard, EndsWithTheProgramsOwnStatusHoweverTheSignalReachesIt) {
    constexpr int rounds = 8;
    constexpr int at_a_time = 4;
    const std::string status = "42";
    for (const bool to_the_group : {false, true}) {
        SCOPED_TRACE(to_the_group ? "to the script's process group" : "to the script alone");
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<board_run>> runs;
            for (int i = 0; i < at_a_time; ++i)
                runs.push_back(std::make_unique<board_run>(std::vector<std::string>{status},
                                                           process_group::its_own));
            for (const auto& run : runs)
                ASSERT_TRUE(run->read_up_to_ready()) << "the program did not start";
            for (const auto& run : runs) {
                if (to_the_group)
                    run->script.send_signal_to_group(GetParam().number);
                else
                    run->script.send_signal(GetParam().number);
            }
            for (const auto& run : runs) {
                EXPECT_EQ(run->script.exit_code(), std::stoi(status)) << "in round " << round;
                EXPECT_TRUE(nothing_left_of(run->link)) << "in round " << round;
            }
        }
    }
}

// A signal before the program starts (the board still coming up) ends the script as the signal
// would, and stops the board.
TEST_P(WithBoard, ASignalWhileTheBoardStartsEndsTheScriptWithTheSignalsStatus) {
    // A board that never says its terminal; the edition names this run's board among the
    // processes.
    const std::string edition =
        std::string("KP0-starting-") + GetParam().name + "-" + std::to_string(::getpid());
    child_program script(WITH_BOARD_SCRIPT, {edition, "--", SIGNAL_RECORDER},
                         {std::string("TARVIC_BOARD_SIM=") + SILENT_BOARD});
    const std::string board_words = std::string("--edition") + '\0' + edition + '\0';
    ASSERT_TRUE(wait_until([&] { return command_lines_naming(board_words).size() == 1; }));
    const std::string board = command_lines_naming(board_words).front();
    const std::string link_option = std::string("--link") + '\0';
    const std::string link = board.substr(board.find(link_option) + link_option.size());

    script.send_signal(GetParam().number);
    EXPECT_EQ(script.exit_code(), 128 + GetParam().number);
    EXPECT_TRUE(nothing_left_of(link.substr(0, link.find('\0'))));
}

// The program holds no descriptor above 2 but those that the script's caller gave it: not the
// pipe that brings the board's output to the script.
TEST(WithBoardProgram, HoldsOnlyTheDescriptorsThatTheCallerGaveIt) {
    const std::vector<std::string> given = descriptors_passed_on();
    board_run run;
    ASSERT_TRUE(run.read_up_to_ready()) << "the program did not start";
    std::vector<std::string> not_given;
    for (const std::string& held : run.program_holds) {
        if (std::find(given.begin(), given.end(), held) == given.end())
            not_given.push_back(held);
    }
    EXPECT_EQ(not_given, std::vector<std::string>{});
    run.script.send_signal(SIGTERM);
    EXPECT_EQ(run.script.exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, WithBoard,
                         ::testing::Values(handed_signal{SIGTERM, "SIGTERM"},
                                           handed_signal{SIGINT, "SIGINT"}),
                         [](const ::testing::TestParamInfo<handed_signal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
