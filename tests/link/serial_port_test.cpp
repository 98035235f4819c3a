/*
 * Tests the native serial port, opened on the near end of a pty_pair whose far end the test
 * drives. The cases cover read time-outs, counts of waiting bytes and writes. They also cover the
 * errors when the far end closes, when the port is already held or when it does not exist. Because
 * the terminal passes bytes on in a kernel thread, any check of arriving bytes first waits for
 * them instead of reading at once.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "descriptors.h"
#include "link/serial_port.h"
#include "pty_pair.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using tarvic::port_duration;
using tarvic::testing::descriptors_passed_on;
using tarvic::testing::pty_pair;
using tarvic::testing::wait_until;

namespace {

using bytes = std::vector<std::uint8_t>;

// A program started while the port is open (the firmware tool, a program that a test starts)
// holds neither the port nor the test's far end of its terminal.
TEST(SerialPort, NeitherThePortNorTheFarEndPassesToAStartedProgram) {
    // The list is taken before the pty and the port are opened, so any descriptor they leave open
    // to started programs shows up as a difference.
    const std::vector<std::string> before = descriptors_passed_on();
    pty_pair pty;
    auto port = tarvic::open_native_port(pty.path(), {port_duration(0.05), {}});
    EXPECT_EQ(descriptors_passed_on(), before);
}

TEST(SerialPort, ReadReturnsWhatArrivedWhenTheTimeoutRunsOut) {
    pty_pair pty;
    // The pair of time-outs given is the read time-out, then the write time-out.
    auto port = tarvic::open_native_port(pty.path(), {port_duration(0.05), port_duration(0.2)});
    pty.send({1, 2, 3});
    // The terminal hands the bytes on in a kernel thread of its own, which may be late.
    ASSERT_TRUE(wait_until([&] { return port->bytes_waiting() == 3; }));
    auto start = std::chrono::steady_clock::now();
    // read(10) with only 3 bytes waiting waits out the whole 0.05 s for more, then returns the 3.
    // The 45 ms lower bound allows for clock granularity.
    EXPECT_EQ(port->read(10), (bytes{1, 2, 3}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
}

TEST(SerialPort, ReadStopsAsSoonAsAllBytesArrived) {
    pty_pair pty;
    auto port = tarvic::open_native_port(pty.path(), {port_duration(5.0), {}});
    pty.send({7, 8, 9, 10});
    // The 5 s time-out is not waited out, because read returns once the 3 asked-for bytes are
    // there. The fourth byte stays for the next read.
    EXPECT_EQ(port->read(3), (bytes{7, 8, 9}));
    EXPECT_EQ(port->read(1), (bytes{10}));
}

TEST(SerialPort, SubMillisecondTimeoutReturnsQuicklyWithNothing) {
    pty_pair pty;
    // A time-out of half a millisecond must not turn into a long wait. A zero time-out is kept and
    // reported back as 0.0, not as no time-out.
    auto port = tarvic::open_native_port(pty.path(), {port_duration(0.0005), {}});
    EXPECT_TRUE(port->read(4).empty());
    port->set_read_timeout(port_duration(0.0));
    EXPECT_TRUE(port->read(4).empty());
    EXPECT_EQ(port->read_timeout(), port_duration(0.0));
}

TEST(SerialPort, BytesWaitingCountsReceivedBytes) {
    pty_pair pty;
    auto port = tarvic::open_native_port(pty.path(), {port_duration(0.5), {}});
    EXPECT_EQ(port->bytes_waiting(), 0u);
    pty.send({1, 2, 3, 4, 5});
    auto deadline = std::chrono::steady_clock::now() + 1s;
    // The wait is a busy loop capped at 1 s, because the pty hands the bytes over late.
    while (port->bytes_waiting() < 5 && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(port->bytes_waiting(), 5u);
}

TEST(SerialPort, WriteReachesTheFarEnd) {
    pty_pair pty;
    // Only a write time-out is set. The read time-out is left empty.
    auto port = tarvic::open_native_port(pty.path(), {{}, port_duration(0.2)});
    bytes out{0x51, 0x56, 0x80};
    EXPECT_EQ(port->write(out), 3u);
    EXPECT_EQ(pty.receive(3), out);
}

// Once the far end is closed, read and write both throw port_error rather than returning empty or
// 0.
TEST(SerialPort, FarEndClosingMakesReadAndWritePortErrors) {
    pty_pair pty;
    auto port = tarvic::open_native_port(pty.path(), {port_duration(0.05), port_duration(0.05)});
    pty.close_far_end();
    EXPECT_THROW(port->read(1), tarvic::port_error);
    bytes out{1};
    EXPECT_THROW(port->write(out), tarvic::port_error);
}

TEST(SerialPort, SecondOpenOfAHeldPortIsAPortError) {
    pty_pair pty;
    auto first = tarvic::open_native_port(pty.path());
    // The first open holds the port exclusively. After it closes, a new open succeeds.
    EXPECT_THROW(tarvic::open_native_port(pty.path()), tarvic::port_error);
    first->close();
    EXPECT_NO_THROW(tarvic::open_native_port(pty.path()));
}

// The two states in which a listed port does not open are told apart from other failures, each
// naming the port: held by another open of it (which takes the same lock as another program's),
// and not there at all.
TEST(SerialPort, AHeldPortIsBusyAndAMissingOneIsNoSuchPortBothNamed) {
    // Each of the two exceptions reports the path it was given through device().
    pty_pair pty;
    auto holder = tarvic::open_native_port(pty.path());
    try {
        tarvic::open_native_port(pty.path());
        ADD_FAILURE() << "a held port opened";
    } catch (const tarvic::port_busy& busy) {
        EXPECT_EQ(busy.device(), pty.path());
    }
    const std::string missing = "/dev/does-not-exist-tarvic";
    try {
        tarvic::open_native_port(missing);
        ADD_FAILURE() << "a missing port opened";
    } catch (const tarvic::no_such_port& absent) {
        EXPECT_EQ(absent.device(), missing);
    }
}

// A second close does not throw, and a read on a closed port is a port_error.
TEST(SerialPort, CloseTwiceIsHarmlessAndClosedPortRefusesIo) {
    pty_pair pty;
    auto port = tarvic::open_native_port(pty.path());
    EXPECT_TRUE(port->is_open());
    EXPECT_EQ(port->name(), pty.path());
    port->close();
    port->close();
    EXPECT_FALSE(port->is_open());
    EXPECT_THROW(port->read(1), tarvic::port_error);
}

TEST(SerialPort, MissingDeviceIsAPortError) {
    EXPECT_THROW(tarvic::open_native_port("/dev/does-not-exist-tarvic"), tarvic::port_error);
}

// Caught as port_error, the exception keeps its message. clone keeps the dynamic type and the kind
// name as well.
TEST(SerialPort, WriteTimeoutErrorIsAPortErrorOfItsOwnKind) {
    tarvic::write_timeout_error e("Write timeout");
    const tarvic::port_error& base = e;
    EXPECT_STREQ(base.what(), "Write timeout");
    auto copy = base.clone();
    EXPECT_STREQ(copy->kind(), "write_timeout_error");
    EXPECT_NE(dynamic_cast<const tarvic::write_timeout_error*>(copy.get()), nullptr);
}

}  // namespace
