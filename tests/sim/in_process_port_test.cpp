/*
 * Exercises in_process_port, which serves a simulated_board through the serial_port interface, and
 * in_process_port_system, which lists and opens such ports by name. The tests cover reply latency,
 * partial reads when the time-out runs out, unplug and replug, exclusive opening and extra ports.
 * An unplug kills every port opened before it, while the board can still be replugged and reached
 * through a fresh open.
 */
#include "sim/in_process_port.h"

#include <gtest/gtest.h>

#include <thread>

#include "board_exchange.h"

namespace tarvic::sim {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The one entry a single-board system lists: the default device name with the numbers 0x1272 and
// 0x8005 as they stand.
const port_info board_port{default_board_device, 0x1272, 0x8005};

// Sets a 0.05 s read time-out after the write, so a port that never answers gives back an empty
// string instead of blocking.
std::string identity(serial_port& port) {
    std::uint8_t q = 'i';
    port.write(std::span(&q, 1));
    port.set_read_timeout(port_duration(0.05));
    auto answer = port.read(50);
    return {answer.begin(), answer.end()};
}

// The read time-out is 5 ms against a 30 ms latency, so the reply has to wait for the board and
// not for the port.
TEST(InProcessPort, RequestIsAnsweredAfterTheLatency) {
    simulated_board board({.reply_latency = 30ms});
    in_process_port port(board, "sim", {port_duration(0.005), {}});
    expect_reply_no_sooner_than(port, 30ms);
}

// One framed read_word_pec request gives 26 bytes: a 16-byte reply plus 10 bytes of framing. A
// read of 8 takes exactly 8, and a read of 100 returns the remaining 18 once the time-out ends.
TEST(InProcessPort, ReadReturnsWhatCameWhenTheTimeOutRunsOut) {
    simulated_board board;
    in_process_port port(board, "sim", {port_duration(0.01), {}});
    port.write(frame(read_word_pec(0x3A, 1)));
    EXPECT_EQ(port.bytes_waiting(), 26U);
    EXPECT_EQ(port.read(8).size(), 8U);
    EXPECT_EQ(port.read(100).size(), 18U);
}

// After the unplug the port stays dead even though the board is back. Close still works on it.
TEST(InProcessPort, UnplugMakesIoFailEvenAfterReplug) {
    simulated_board board;
    in_process_port port(board, "sim");
    board.unplug();
    EXPECT_THROW(port.write(bytes{'i'}), port_error);
    EXPECT_THROW(port.read(1), port_error);
    EXPECT_THROW(port.bytes_waiting(), port_error);
    board.replug();
    EXPECT_THROW(port.read(1), port_error);
    port.close();
    EXPECT_FALSE(port.is_open());
}

// With no time-out the read blocks, so only the unplug can end it. If unplug failed to wake it,
// join would hang.
TEST(InProcessPort, UnplugWakesABlockedRead) {
    simulated_board board;
    in_process_port port(board, "sim");  // no read time-out: blocks until bytes come
    bool failed = false;
    std::thread reader([&] {
        try {
            port.read(1);
        } catch (const port_error&) {
            failed = true;
        }
    });
    board.unplug();
    reader.join();
    EXPECT_TRUE(failed);
}

// While the port is open a second open is refused as busy. Closing frees it, and an unknown name
// is a different error.
TEST(InProcessPortSystem, ListsOpensAndHoldsTheBoard) {
    simulated_board board;
    in_process_port_system ports(board);
    EXPECT_EQ(ports.list_ports(), std::vector<port_info>{board_port});
    auto port = ports.open(default_board_device, {port_duration(0.05), {}});
    EXPECT_EQ(port->name(), default_board_device);
    EXPECT_THROW(ports.open(default_board_device), port_busy);
    port->close();
    EXPECT_NO_THROW(ports.open(default_board_device));
    EXPECT_THROW(ports.open("sim://nothing"), no_such_port);
}

// The old port is never closed, yet the new open succeeds. The replugged board answers as edition
// YR1X with firmware 1.4.2, and register 0x43 reads 0x0804. An unknown edition is refused on
// replug too.
TEST(InProcessPortSystem, UnplugListsNothingAndReplugBringsAnotherEdition) {
    simulated_board board({.edition = "KP0"});
    in_process_port_system ports(board);
    auto old_port = ports.open(default_board_device);
    board.unplug();
    EXPECT_TRUE(ports.list_ports().empty());
    EXPECT_THROW(ports.open(default_board_device), port_error);

    board.replug("YR1X");
    EXPECT_EQ(ports.list_ports(), std::vector<port_info>{board_port});
    auto port = ports.open(default_board_device);  // the dead port holds nothing
    EXPECT_EQ(identity(*port), "USBSPI,EVB7315,Tramlet SMBus,YR1X,1.4.2,");
    EXPECT_EQ(board.read_register(0x43), 0x0804);
    EXPECT_THROW(board.replug("ZZ0"), std::invalid_argument);
}

// The silent port lists like a board but returns nothing within the identity time-out. The second
// board shares the first 29 characters of the answer.
TEST(InProcessPortSystem, ExtraPortsAreListedAndSilentOnesNeverAnswer) {
    simulated_board board, second({.edition = "WQ1"});
    in_process_port_system ports(board);
    ports.add_silent_port({"sim://modem", 0x0403, 0x6001});
    ports.add_board(second, "sim://second");
    EXPECT_EQ(ports.list_ports().size(), 3U);
    auto silent = ports.open("sim://modem");
    EXPECT_EQ(identity(*silent), "");
    auto other = ports.open("sim://second");
    EXPECT_EQ(identity(*other).substr(0, 29), "USBSPI,EVB7315,Tramlet SMBus,");
}

}  // namespace
}  // namespace tarvic::sim
