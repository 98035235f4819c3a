/*
 * Tests packet framing, the CRC-16 and the text form of a packet, the hex dump helper, and
 * StreamWindow. StreamWindow is a bounded buffer over a port: peek fills it from the port without
 * using it up, and read takes bytes from it and then from the port. Each StreamWindow test feeds a
 * fake_port by hand and counts its reads, so the test can tell which bytes came from the window
 * and which came from the port.
 */
#include "link/packet.h"

#include <gtest/gtest.h>

#include "fake_port.h"
#include "link/hex_dump.h"
#include "link/link_errors.h"
#include "link/serial_port.h"
#include "link/stream_window.h"

namespace tarvic {
namespace {

using testing::bytes;
using testing::fake_port;

const bytes example_payload{0x0A, 0x00, 0x68, 0x3A, 0x00, 0x00, 0x00, 0x00};
const bytes example_frame{0x51, 0x56, 0x80, 0x00, 0x00, 0x20, 0x00, 0x08, 0x0A,
                          0x00, 0x68, 0x3A, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x88};

// With no length and no CRC given, the packet fills in both: the length is 8 from the payload, and
// the CRC 0xB088 is sent high byte first. In to_string the data is shown like a Python bytes
// literal, so 0x0A prints as \n, 0x68 as h and 0x3A as ':'.
TEST(Packet, FramesTheExamplePacket) {
    packet p(0x8000, 0x0020, std::nullopt, example_payload, std::nullopt);
    EXPECT_EQ(p.to_byte_array(), example_frame);
    // The body is the frame without its last two bytes. crc16 over the body must give the CRC that
    // ends the frame.
    auto body = std::span(example_frame).first(example_frame.size() - 2);
    EXPECT_EQ(packet::crc16(body), 0xB088);
    EXPECT_EQ(p.to_string(),
              "packet(src_id=0x8000, dest_id=0x0020, length=0x0008, "
              "data=b'\\n\\x00h:\\x00\\x00\\x00\\x00', crc=0xb088)");
}

// A length of 3 is given with a 5-byte payload. The length's low byte (frame[7]) still goes out as
// 3, and the given CRC 0x1234 goes out high byte first, but to_string reports the payload's real
// size, 5.
TEST(Packet, GivenLengthAndCrcAreSentUnchanged) {
    packet p(1, 2, 3, bytes{9, 9, 9, 9, 9}, 0x1234);
    auto frame = p.to_byte_array();
    EXPECT_EQ(frame[7], 3);
    EXPECT_EQ(frame[frame.size() - 2], 0x12);
    EXPECT_EQ(frame.back(), 0x34);
    EXPECT_NE(p.to_string().find("length=0x0005"), std::string::npos);
}

// Each id must fit in 0..65535, so 65536 and -1 are refused.
TEST(Packet, IdsMustBe16Bits) {
    EXPECT_THROW(packet(65536, 0, std::nullopt, {}, std::nullopt), assertion_failure);
    EXPECT_THROW(packet(0, -1, std::nullopt, {}, std::nullopt), assertion_failure);
}

// 0xFFFF is the largest size the 16-bit length field can hold, so a payload one byte longer is
// refused.
TEST(Packet, APayloadBeyondTheLengthFieldIsRefused) {
    EXPECT_NO_THROW(packet(1, 2, std::nullopt, bytes(0xFFFF, 0), std::nullopt));
    EXPECT_THROW(packet(1, 2, std::nullopt, bytes(0x10000, 0), std::nullopt), assertion_failure);
}

// By default there are 16 bytes per line, so the 18-byte frame prints as one full line and then
// "b0 88".
TEST(HexDump, SplitsLinesAndHonoursOptions) {
    std::vector<std::string> lines;
    hex_dump_options o;
    o.write = [&](std::string_view l) { lines.emplace_back(l); };
    print_hex_bytes(example_frame, o);
    EXPECT_EQ(lines, (std::vector<std::string>{"51 56 80 00 00 20 00 08 0a 00 68 3a 00 00 00 00",
                                               "b0 88"}));
    lines.clear();
    o.number_of_bytes_per_line = 4;
    o.number_of_bytes_to_print = 5;  // tested between lines: the second line is whole
    o.show_offsets = true;
    o.prefix = "<";
    o.suffix = ">";
    print_hex_bytes(example_frame, o);
    EXPECT_EQ(lines, (std::vector<std::string>{"<000000: 51 56 80 00>", "<000004: 00 20 00 08>"}));
}

// An empty window refuses index 0 and index -1. Once 4 bytes are held, -1 counts back from the end
// and 4 is past the end.
TEST(StreamWindow, IndexingAndFind) {
    fake_port port;
    StreamWindow w(port, 64);
    EXPECT_THROW(w[0], index_error);
    EXPECT_THROW(w[-1], index_error);
    port.feed({1, 2, 0x56, 0x51});
    w.peek(4);
    // The four fed bytes hold no start-of-packet marker, so find reports -1.
    EXPECT_EQ(w.find(packet::START_OF_PACKET_BYTEARRAY), -1);
    EXPECT_EQ(w[-1], 0x51);
    EXPECT_EQ(w[0], 1);
    EXPECT_THROW(w[4], index_error);
}

// peek(8) pulls everything waiting at the port, so the window grows to all 43 bytes, not just 8.
// Each peek makes only one port read, which is why read_calls is 2.
TEST(StreamWindow, PeekDrainsWhatIsWaitingAndReadGoesPastTheWindow) {
    fake_port port;
    StreamWindow w(port, 64);
    port.feed({1, 2, 3});
    EXPECT_EQ(w.peek(3).size(), 3u);
    port.feed(bytes(40, 7));
    EXPECT_EQ(w.peek(8), (bytes{1, 2, 3, 7, 7, 7, 7, 7}));
    EXPECT_EQ(w.size(), 43u);
    EXPECT_EQ(port.read_calls, 2);

    fake_port port2;
    StreamWindow w2(port2, 64);
    port2.feed({1, 2});
    w2.peek(2);
    port2.feed({3, 4, 5, 6});
    // read(5) takes the 2 buffered bytes and then 3 more straight from the port. It leaves the
    // window empty, and byte 6 stays at the port.
    EXPECT_EQ(w2.read(5), (bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(w2.size(), 0u);
}

// The window holds 4 bytes. peek(10) returns only those 4 and leaves 2 bytes at the port until
// read(2) makes room for them.
TEST(StreamWindow, FullWindowTakesNothingMore) {
    fake_port port;
    StreamWindow w(port, 4);
    port.feed({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(w.peek(10), (bytes{1, 2, 3, 4}));
    EXPECT_EQ(w.peek(4), (bytes{1, 2, 3, 4}));
    EXPECT_EQ(port.incoming.size(), 2u);
    EXPECT_EQ(w.read(2), (bytes{1, 2}));
    EXPECT_EQ(w.peek(4), (bytes{3, 4, 5, 6}));
}

// A port that hands out everything it has, whatever was asked for.
struct overeager_port : fake_port {
    // It ignores the count asked for and returns every queued byte in one call.
    std::vector<std::uint8_t> read(std::size_t) override {
        ++read_calls;
        bytes all(incoming.begin(), incoming.end());
        incoming.clear();
        return all;
    }
};

// A port read longer than the window's free room throws port_error. The window keeps none of those
// bytes.
TEST(StreamWindow, APortReturningMoreThanAskedIsRefusedNotWrittenPastTheWindow) {
    overeager_port port;
    StreamWindow w(port, 4);
    port.feed({1, 2, 3, 4, 5, 6});
    EXPECT_THROW(w.peek(4), port_error);
    EXPECT_EQ(w.size(), 0u);
}

}  // namespace
}  // namespace tarvic
