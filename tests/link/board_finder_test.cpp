/*
 * Tests the board finder against the in-process simulated board: which "i" and "I" identity
 * answers make a port qualify, what it prints for each board found, and what it leaves in
 * board_serial_info. Each test builds a board from with(), puts it behind an
 * in_process_port_system and calls get_board_connection, which returns the opened port or null.
 * Later tests cover a device listed twice, a port held by another opener, a silent port, and the
 * board_io copy, which keeps the last field of the "i" answer.
 */
#include "link/evb7315_connect.h"
#include "link/board_io_evb7315_connect.h"

#include <gtest/gtest.h>

#include "fake_port.h"
#include "link/link_errors.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic {
namespace {

using testing::console_capture;

// A std::nullopt answer leaves the simulated board's own answer. The first test shows that this
// answer carries the edition given here and firmware 1.4.2.
sim::simulated_board::options with(std::optional<std::string> i, std::optional<std::string> I,
                                   std::string edition = "KP0") {
    sim::simulated_board::options o;
    o.edition = std::move(edition);
    o.answer_i = std::move(i);
    o.answer_I = std::move(I);
    return o;
}

// The printed line takes the first and seventh fields of "I". The recorded edition comes from the
// fourth field of "i", so the cases below record KP1 although this answer says KP0.
const std::string good_I = "Tarvic-KP0,1,SMBus,0x68,16,QLV,EVB7315,";

TEST(BoardFinder, OpensTheBoardAndRecordsIt) {
    console_capture out;
    sim::simulated_board board(with(std::nullopt, std::nullopt, "WQ1"));
    sim::in_process_port_system ports(board);
    board_serial_info record;
    auto port = get_board_connection(ports, record);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->is_open());
    EXPECT_EQ(record.port(), port);
    EXPECT_EQ(record.edition_code(), "WQ1");
    EXPECT_EQ(record.firmware_version(), "1.4.2");
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"1 board(s) found.",
                                        " sim://EVB7315 : Tarvic-WQ1 demoboard EVB7315 "}));
    // The board's port never blocks for ever.
    EXPECT_TRUE(port->read_timeout());
    EXPECT_TRUE(port->write_timeout());
    // Only these two entries of the edition-to-letter map are checked.
    EXPECT_EQ(demoboard_variants().at("WQ1"), "F");
    EXPECT_EQ(demoboard_variants().at("YR1X"), "R");
}

TEST(BoardFinder, AnswersDecideWhetherABoardQualifies) {
    struct answer_case {
        std::string i;
        std::string I;
        bool accepted;
        std::string firmware;
    };
    const answer_case cases[] = {
        {"USBSPI,x,Tramlet SMBus,KP1,", good_I, true, "0.0.0.1"},
        {"USBSPI,x,Tramlet SMBus,KP1,2.0,junk", good_I, true, "2.0"},
        {"USBSPI,x,Tramlet SMBus,KP1", good_I, false, ""},  // three fields after the drop
        {"USBSPl,x,Tramlet SMBus,KP1,2.0,", good_I, false, ""},
        {"USBSPI,x,TramIet,KP1,2.0,", good_I, false, ""},
        {"USBSPI,x,Tramlet SMBus,KP1,2.0,", "Tarvic-KP0,1,2,3,4,5", false, ""},
        {"USBSPI,x,Tramlet SMBus,KP1,2.0,", "Other,1,2,3,4,5,6,", false, ""},
    };
    for (const auto& c : cases) {
        sim::simulated_board board(with(c.i, c.I));
        sim::in_process_port_system ports(board);
        board_serial_info record;
        auto port = get_board_connection(ports, record);
        EXPECT_EQ(port != nullptr, c.accepted) << c.i << " / " << c.I;
        // The record describes only a board that was opened.
        EXPECT_EQ(record.edition_code(), c.accepted ? "KP1" : "") << c.i;
        EXPECT_EQ(record.firmware_version(), c.firmware) << c.i;
    }
}

TEST(BoardFinder, AnswersAreCutAt50Bytes) {
    console_capture out;
    // The prefix before the x's is 38 bytes long, so the 50-byte cut keeps 12 of the 40 x's in the
    // printed seventh field.
    auto long_I = "Tarvic-KP0,1,SMBus,0x68,16,QLV,EVB7315" + std::string(40, 'x');
    sim::simulated_board board(with(std::nullopt, long_I));
    sim::in_process_port_system ports(board);
    board_serial_info record;
    ASSERT_TRUE(get_board_connection(ports, record));
    EXPECT_TRUE(
        out.has(" sim://EVB7315 : Tarvic-KP0 demoboard EVB7315" + std::string(12, 'x') + " "));
}

TEST(BoardFinder, IdentityBytesArePrintedEscaped) {
    console_capture out;
    sim::simulated_board board(
        with(std::nullopt, "Tarvic-KP0\x07\\,1,SMBus,0x68,16,QLV,EVB\x1b[2J\xff\r\n,"));
    sim::in_process_port_system ports(board);
    board_serial_info record;
    ASSERT_TRUE(get_board_connection(ports, record));
    EXPECT_TRUE(out.has(
        " sim://EVB7315 : Tarvic-KP0\\x07\\\\ demoboard EVB\\x1b[2J\\xff\\x0d\\x0a "))
        << out.lines.back();
}

TEST(BoardFinder, ALongDeviceNameIsPrintedWhole) {
    console_capture out;
    // This name is longer than 50 bytes yet is printed whole, because the cut applies only to the
    // identity answers.
    const std::string device = "/dev/serial/by-id/usb-QLV_EVB7315_Demo_Board_0123456789ABCDEF-if00";
    sim::simulated_board board;
    sim::in_process_port_system ports(board, device);
    board_serial_info record;
    ASSERT_TRUE(get_board_connection(ports, record));
    EXPECT_TRUE(out.has(" " + device + " : Tarvic-KP0 demoboard EVB7315 "));
}

TEST(BoardFinder, ADeviceListedTwiceIsOneBoard) {
    console_capture out;
    sim::simulated_board board;
    sim::in_process_port_system ports(board);
    // The same device name, added again, must be neither opened nor counted twice: the finder
    // reports one board and prints one line.
    ports.add_board(board, sim::default_board_device);  // declared again, as by TARVIC_EXTRA_PORTS
    board_serial_info record;
    ASSERT_TRUE(get_board_connection(ports, record));
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"1 board(s) found.",
                                        " sim://EVB7315 : Tarvic-KP0 demoboard EVB7315 "}));
}

TEST(BoardFinder, MessagesWithoutABoard) {
    console_capture out;
    sim::simulated_board board;
    board.unplug();
    sim::in_process_port_system ports(board);
    board_serial_info record;
    EXPECT_FALSE(get_board_connection(ports, record));
    EXPECT_TRUE(out.lines.empty());  // no USB serial port at all

    // A listed port that never answers gives the zero count, a blank line and the no-board
    // message, and it leaves the record without a port.
    ports.add_silent_port({"/dev/ttyUSB7", 0x0403, 0x6001});
    EXPECT_FALSE(get_board_connection(ports, record));
    EXPECT_EQ(out.lines, (std::vector<std::string>{
                             "0 board(s) found.", "",
                             "No Tarvic demoboards appear to be connected to a USB port "}));
    EXPECT_FALSE(record.port());
}

TEST(BoardFinder, APortHeldElsewhereDoesNotHideAnotherBoard) {
    sim::simulated_board held_board;
    sim::simulated_board free_board(with(std::nullopt, std::nullopt, "YR0"));
    sim::in_process_port_system ports(held_board);
    ports.add_board(free_board, "sim://second");
    // Holding the default device open makes it busy, so the finder moves on to the second board
    // and records that board's edition.
    auto holder = ports.open(sim::default_board_device);
    board_serial_info record;
    auto port = get_board_connection(ports, record);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->name(), "sim://second");
    EXPECT_EQ(record.edition_code(), "YR0");
}

// The record names the held port until a scan no longer meets it.
TEST(BoardFinder, APortHeldElsewhereIsRaisedWhenNoBoardWasFound) {
    sim::simulated_board board;
    sim::in_process_port_system ports(board);
    auto holder = ports.open(sim::default_board_device);
    board_serial_info record;
    // With no other board, the held port is raised as port_busy and its name is kept. Once the
    // holder closes, the next scan opens the board and clears busy_port.
    EXPECT_THROW(get_board_connection(ports, record), port_busy);
    EXPECT_EQ(record.busy_port(), sim::default_board_device);
    holder->close();
    EXPECT_TRUE(get_board_connection(ports, record));
    EXPECT_EQ(record.busy_port(), "");
}

// The older copy keeps the field after the last comma of the "i" answer and records no firmware.
TEST(OlderBoardFinder, KeepsTheLastFieldOfTheIdentity) {
    struct answer_case {
        std::string i;
        bool accepted;
    };
    // Here four fields with no trailing comma qualify and three do not. The edition is still the
    // fourth field when more fields follow.
    const answer_case cases[] = {
        {"USBSPI,x,Tramlet SMBus,KP1", true},  // four fields without a drop
        {"USBSPI,x,Tramlet SMBus,KP1,", true},
        {"USBSPI,x,Tramlet SMBus,KP1,2.0,junk", true},
        {"USBSPI,x,Tramlet SMBus", false},
        {"USBSPl,x,Tramlet SMBus,KP1,2.0,", false},
    };
    for (const auto& c : cases) {
        console_capture out;
        sim::simulated_board board(with(c.i, good_I));
        sim::in_process_port_system ports(board);
        board_io::board_serial_info record;
        auto port = board_io::get_board_connection(ports, record);
        EXPECT_EQ(port != nullptr, c.accepted) << c.i;
        // The record's port matches the result even on refusal, when both are null.
        EXPECT_EQ(record.port(), port) << c.i;
        EXPECT_EQ(record.edition_code(), c.accepted ? "KP1" : "") << c.i;
    }
}

TEST(OlderBoardFinder, OpensTheBoardThroughThePortWrapper) {
    console_capture out;
    sim::simulated_board board(with(std::nullopt, std::nullopt, "YR1"));
    sim::in_process_port_system ports(board);
    board_io::board_serial_info record;
    // Constructing the wrapper runs the connect function, so the record is filled and the port is
    // open with no further call.
    robust_serial wrapper(board_io::board_connect_function(ports, record));
    EXPECT_EQ(record.edition_code(), "YR1");
    EXPECT_TRUE(record.port() && record.port()->is_open());
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"1 board(s) found.",
                                        " sim://EVB7315 : Tarvic-YR1 demoboard EVB7315 "}));
}

}  // namespace
}  // namespace tarvic
