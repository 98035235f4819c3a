// tarvic-link-selftest driven through its standard input against tarvic-board-sim on a
// pseudo-terminal, which it finds through TARVIC_EXTRA_PORTS like a USB board.
#include <gtest/gtest.h>

#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board_pace.h"
#include "child_program.h"
#include "link/serial_port.h"

namespace {

using tarvic::testing::board_pace_name;
using tarvic::testing::board_paces;
using tarvic::testing::child_program;

// A path where no device is expected: given as an extra port, it is listed but cannot be opened.
constexpr const char* missing_port = "/dev/tarvic-no-such-port";

struct selftest_run {
    std::string output;
    int exit_code;
};

// All of the input is written and closed before reading, so any prompt reached after the input is
// used up meets its end.
selftest_run run_selftest(const std::string& input, const std::string& extra_ports) {
    child_program selftest(TARVIC_LINK_SELFTEST, {}, {"TARVIC_EXTRA_PORTS=" + extra_ports});
    selftest.write_input(input);
    selftest.close_input();
    auto output = selftest.read_rest(30000);
    return {output, selftest.exit_code()};
}

// Overlapping matches count too, since each search restarts one character past the last match:
// "aa" occurs twice in "aaa".
int count_of(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// Per command code, what one step printed for it.
using block = std::map<std::string, std::string>;

// The lines that `pattern` matches, six to a block (a step covers the codes 0x1f to 0x24 in
// order): the code from group `code`, the value from group `value`.
std::vector<block> blocks_of(const std::string& text, const std::string& pattern, int code = 1,
                             int value = 2) {
    std::vector<block> blocks;
    std::regex line(pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), line); m != std::sregex_iterator();
         ++m) {
        // A new block begins at the first match and after every sixth, so blocks line up with
        // steps only while each step prints all six codes; 14 matches would give blocks of 6, 6
        // and 2.
        if (blocks.empty() || blocks.back().size() == 6)
            blocks.emplace_back();
        blocks.back()[(*m)[code]] = (*m)[value];
    }
    return blocks;
}

// The chip's reset values of the registers the self-test touches (the JEITA thresholds).
const block reset_values{{"1f", "0x3ef5"}, {"20", "0x3721"}, {"21", "0x1f22"},
                         {"22", "0x1bc8"}, {"23", "0x18b5"}, {"24", "0x136a"}};

// With the board answering at its own pace and at a real board's (the parameter, in ms).
class LinkSelftestAtBoardPace : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(BoardPace, LinkSelftestAtBoardPace, board_paces, board_pace_name);

TEST_P(LinkSelftestAtBoardPace, EveryRegisterItTouchedEndsAtItsFirstValue) {
    // The simulator refuses writes to 0x21, so that one register must keep its reset value through
    // every write and restore.
    child_program board(TARVIC_BOARD_SIM, {"--fault", "nack_write:0x21",  // refuses writes
                                           "--latency", std::to_string(GetParam())});
    // The simulator's first line is the name of its pseudo-terminal; it both answers the port
    // prompt and is registered as an extra port with 1272:8005.
    auto pty = board.read_line();
    ASSERT_FALSE(pty.empty());
    auto run = run_selftest(pty + "\n", pty + "=1272:8005");
    const auto& out = run.output;
    EXPECT_EQ(run.exit_code, 0) << out;

    std::ostringstream listed;
    listed << ' ' << std::setw(12) << pty << " : vid:pid=0x1272:0x8005\n";
    EXPECT_EQ(count_of(out, "I found the following serial ports on this machine:\n"), 1);
    EXPECT_EQ(count_of(out, listed.str()), 1) << out;
    EXPECT_EQ(count_of(out, "Which serial port should I use to talk to the demoboard (e.g. " + pty +
                                ")? "),
              1);
    EXPECT_EQ(count_of(out, "\nWaiting 1.5 seconds before repeating...\n"), 2);
    EXPECT_EQ(count_of(out, std::string(78, '=') + "\nUsing list-read:\n"), 2);
    EXPECT_EQ(count_of(out, std::string(78, '=') + "\nReading individually:\n"), 2);

    // Two passes of each test; each pass reads, writes, reads, restores and reads again.
    auto reads = blocks_of(out, "Read cc 0x([0-9a-f]{2}) == (.*)");
    auto writes = blocks_of(out, "Writing 0x[0-9a-f]{4} to cc 0x([0-9a-f]{2}) returns (.*)");
    // Here the value is group 1 and the code group 2, hence the swapped indices: "Writing 0x1234
    // to cc 0x1f" gives "1f" mapped to "0x1234".
    auto written = blocks_of(out, "Writing (0x[0-9a-f]{4}) to cc 0x([0-9a-f]{2})", 2, 1);
    auto restores = blocks_of(out, "Restoring 0x[0-9a-f]{4} to cc 0x([0-9a-f]{2}) returns (.*)");
    // Three read blocks a pass (before the write, after it, after the restore) over four passes
    // give 12; writes and restores give one block a pass.
    ASSERT_EQ(reads.size(), 12U) << out;
    ASSERT_EQ(writes.size(), 4U) << out;
    ASSERT_EQ(written.size(), 4U) << out;
    ASSERT_EQ(restores.size(), 4U) << out;
    for (std::size_t pass = 0; pass < 4; ++pass) {
        // Blocks 3*pass and 3*pass+2 are the reads before the write and after the restore; for
        // pass 1 these are blocks 3 and 5.
        EXPECT_EQ(reads[3 * pass], reset_values) << "pass " << pass;
        EXPECT_EQ(reads[3 * pass + 2], reset_values) << "pass " << pass;
        // The refused write leaves 0x21 at its reset value, 0x1f22, in the read that follows.
        EXPECT_EQ(writes[pass].at("21"), "i2c NACK or error");
        EXPECT_EQ(reads[3 * pass + 1].at("21"), reset_values.at("21"));
        for (const auto& [code, value] : written[pass]) {
            if (code == "21")
                continue;
            EXPECT_EQ(writes[pass].at(code), value) << "cc " << code;  // the reply echoes it
            EXPECT_EQ(reads[3 * pass + 1].at(code), value) << "cc " << code;
        }
        // Each restore replies with the reset value it wrote back, except at 0x21, where the write
        // is refused again.
        for (const auto& [code, result] : restores[pass])
            EXPECT_EQ(result, code == "21" ? "i2c NACK or error" : reset_values.at(code));
    }
}

TEST(LinkSelftest, PortThatCannotBeOpenedStartsAgain) {
    auto run =
        run_selftest(std::string(missing_port) + "\n", std::string(missing_port) + "=1272:8005");
    EXPECT_EQ(count_of(run.output, std::string("I couldn't open port '") + missing_port +
                                       "'.\n"
                                       "Caught exception: could not open port " +
                                       missing_port +
                                       ": No such file or directory\n"
                                       "\n"
                                       "I found the following serial ports on this machine:\n"),
              1)
        << run.output;
    EXPECT_EQ(count_of(run.output, "Which serial port should I use"), 2);
    EXPECT_EQ(run.exit_code, 1);  // the input ended at the second prompt
}

TEST(LinkSelftest, EmptyAnswerSaysSoAndListsThePortsAgain) {
    // An empty line and a line of only spaces and a tab both count as no answer, so each brings
    // the message and a new listing; the third prompt then meets the end of the input.
    auto run = run_selftest("\n  \t\n", std::string(missing_port) + "=1272:8005");
    EXPECT_EQ(count_of(run.output,
                       "? No port was given: type the name of one of the ports "
                       "listed, or press Ctrl-C to end.\n"
                       "\n"
                       "I found the following serial ports on this machine:\n"),
              2)
        << run.output;
    EXPECT_EQ(count_of(run.output, "Which serial port should I use"), 3);
    EXPECT_EQ(count_of(run.output, "Caught exception"), 0);
    EXPECT_EQ(run.exit_code, 1);  // the input ended at the third prompt
}

TEST(LinkSelftest, NoPortFoundGivesAdvice) {
    // Real USB serial ports would be listed, and the self-test would not report finding none; the
    // extra ports are left empty as well.
    if (!tarvic::native_port_system().list_ports().empty())
        GTEST_SKIP() << "this machine has USB serial ports";
    auto run = run_selftest("\n", "");
    // The output must match exactly: after the advice, the final prompt waits for Enter, which the
    // single newline of input answers, so the run ends with 0.
    EXPECT_EQ(run.output,
              "No serial ports found. I can't see your demoboard.\n"
              "Try unplugging and replugging its USB connection.\n"
              "\n"
              "*** For greatest reliability, connect the demoboard directly to a USB port on this "
              "computer\n"
              "      without going through any hubs.\n"
              "\n"
              "\n"
              "Press ENTER to exit.");
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
