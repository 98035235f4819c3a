// The transport and the SMBus client built on a port's name: a pseudo-terminal, a missing path.
#include <gtest/gtest.h>

#include <thread>

#include "link/link_errors.h"
#include "link/packet.h"
#include "link/smbus_tramlet_interface.h"
#include "link/tramlet_serial_interface.h"
#include "pty_pair.h"

namespace tarvic {
namespace {

using testing::pty_pair;

constexpr const char* missing_port = "/dev/tarvic-no-such-port";

byte_string framed(std::int64_t src, std::int64_t dest, byte_string payload) {
    return packet(src, dest, std::nullopt, std::move(payload), std::nullopt).to_byte_array();
}

TEST(OpenByName, TransportSendsAndReceivesOnTheNamedPort) {
    pty_pair pty;
    Tramlet_serial_interface transport(pty.path());
    ASSERT_TRUE(transport.send_packet(0x8001, 32, byte_string{1, 2, 3}));
    auto sent = framed(0x8001, 32, {1, 2, 3});
    EXPECT_EQ(pty.receive(sent.size()), sent);

    pty.send(framed(32, 0x8001, {9}));
    auto reply = transport.recv_packet(0x8001, port_duration(1.0), 32);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data(), byte_string{9});
}

TEST(OpenByName, SmbusClientReadsAWordOverTheNamedPort) {
    pty_pair pty;
    // One long slot: the test's own board thread may be late on a loaded machine.
    smbus_options options;
    options.src_id = 0x8001;
    options.read_timeout_sequence = {port_duration(5.0)};
    SMBus_Tramlet_interface link(pty.path(), options);
    std::jthread board([&pty] {
        auto request = pty.receive(packet::HEADER_SIZE + 8 + packet::CRC_SIZE);
        if (request != framed(0x8001, 32, {0x0A, 0x00, 0x68, 0x1F, 0, 0, 0, 0}))
            return;  // the read times out and the test fails
        // Read Word with PEC reply: data 0x1234, status OK, time stamp 5, tag 0.
        pty.send(
            framed(32, 0x8001, {0x0A, 0x00, 0x68, 0x1F, 0x12, 0x34, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0}));
    });
    EXPECT_EQ(link.read_word(0x68, 0x1F), 0x1234);
}

TEST(OpenByName, MissingPortRaisesThePortError) {
    EXPECT_THROW(Tramlet_serial_interface{std::string(missing_port)}, port_error);
    EXPECT_THROW(SMBus_Tramlet_interface{std::string(missing_port)}, port_error);
}

}  // namespace
}  // namespace tarvic
