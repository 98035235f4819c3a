// The whole client over the tarvic-board-sim program on a pseudo-terminal, found through
// TARVIC_EXTRA_PORTS like a USB board.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "board_pace.h"
#include "child_program.h"
#include "link/evb7315_connect.h"
#include "link/link_errors.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"

namespace tarvic {
namespace {

using testing::board_pace_name;
using testing::board_paces;

// With the board answering at its own pace and at a real board's (the parameter, in ms).
class LinkEndToEnd : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(BoardPace, LinkEndToEnd, board_paces, board_pace_name);

TEST_P(LinkEndToEnd, ReadsAndWritesTheChipOverAPseudoTerminal) {
    testing::child_program sim(TARVIC_BOARD_SIM,
                               {"--edition", "WQ2", "--latency", std::to_string(GetParam())});
    auto path = sim.read_line();
    ASSERT_FALSE(path.empty());
    ::setenv("TARVIC_EXTRA_PORTS", (path + "=1272:8005").c_str(), 1);
    board_serial_info record;
    auto wrapper = std::make_shared<robust_serial>(board_connect_function(record));
    // One long slot for each exchange: a reply ends it at once, and a board that a loaded
    // machine makes late is still waited for.
    smbus_options patient;
    patient.read_timeout_sequence = {port_duration(5.0)};
    patient.write_timeout_sequence = {port_duration(5.0)};
    SMBus_Tramlet_interface link(wrapper, patient);
    ::unsetenv("TARVIC_EXTRA_PORTS");

    EXPECT_EQ(record.edition_code(), "WQ2");
    EXPECT_EQ(link.write_word(0x68, 0x1A, 0x0015), 0x0015);
    EXPECT_EQ(link.read_word(0x68, 0x1A), 0x0015);
    auto words = link.read_word_list(0x68, {0x1A, 0x1F, 0x00});
    EXPECT_EQ(std::get<int>(words.at(0x1A)), 0x0015);
    EXPECT_TRUE(std::holds_alternative<error_ptr>(words.at(0x00)));  // no register there
    EXPECT_FALSE(link.read_smbalert());
    EXPECT_EQ(wrapper->port(), path);
}

}  // namespace
}  // namespace tarvic
