/*
 * Covers the Tramlet frame layout and the board's reading of a byte stream. A frame is the start
 * bytes 0x51 0x56, then two 16-bit big-endian addresses, a big-endian payload length, the payload
 * and a CRC-16/MODBUS. The board answers only whole frames with a good CRC that are meant for its
 * module. It sends the reply with the addresses swapped, after skipping any garbage in front.
 */
#include "sim/tramlet_frame.h"

#include <gtest/gtest.h>

#include <string_view>

#include "board_exchange.h"

namespace tarvic::sim {
namespace {

using testing::bytes;

const bytes example_payload{0x0A, 0x00, 0x68, 0x3A, 0x00, 0x00, 0x00, 0x00};
// The address pair 0x8000, 0x0020, the length 0x0008, the 8 payload bytes, then the CRC bytes B0
// 88.
const bytes example_frame{0x51, 0x56, 0x80, 0x00, 0x00, 0x20, 0x00, 0x08, 0x0A,
                          0x00, 0x68, 0x3A, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x88};

TEST(TramletFrame, EncodesTheExamplePacket) {
    EXPECT_EQ(encode_frame({0x8000, 0x0020, example_payload}), example_frame);
    EXPECT_EQ(testing::frame(example_payload), example_frame);
}

TEST(TramletFrame, ChecksumsMatchTheirStandardCheckValues) {
    std::string_view digits = "123456789";
    bytes b(digits.begin(), digits.end());
    // "123456789" is the usual check input: CRC-16/MODBUS gives 0x4B37, and the SMBus CRC-8 gives
    // 0xF4.
    EXPECT_EQ(crc16_modbus(b), 0x4B37);
    EXPECT_EQ(smbus_pec(b), 0xF4);
}

TEST(TramletFrame, BoardAnswersTheExampleRequestFromItsModuleToTheSender) {
    manual_clock clock;
    simulated_board board({.clock = &clock});
    board.receive(example_frame);
    auto wire = testing::drain(board);
    // 16 bytes of reply payload plus 10 bytes of framing.
    ASSERT_EQ(wire.size(), 16U + 10U);
    EXPECT_EQ(testing::u16_at(wire, 2), 0x0020);  // from the SMBus module
    EXPECT_EQ(testing::u16_at(wire, 4), 0x8000);  // to the sender
    auto reply = testing::unframe(wire);
    ASSERT_TRUE(reply);
    EXPECT_EQ(bytes(reply->begin(), reply->begin() + 4), (bytes{0x0A, 0x00, 0x68, 0x3A}));
}

TEST(TramletFrame, BoardResynchronisesAfterGarbageAndADamagedPacket) {
    manual_clock clock;
    simulated_board board({.clock = &clock});
    auto damaged = example_frame;
    damaged.back() ^= 0x01;
    // A stray 0x00, a 0x51 not followed by 0x56 and a lone 0x51 come before the damaged frame.
    // Only the last, intact frame may become a transaction.
    bytes stream{0x00, 0x51, 0x42, 0x51};
    stream.insert(stream.end(), damaged.begin(), damaged.end());
    stream.insert(stream.end(), example_frame.begin(), example_frame.end());
    board.receive(stream);
    EXPECT_TRUE(testing::unframe(testing::drain(board)));
    EXPECT_EQ(board.transactions().size(), 1U);
}

TEST(TramletFrame, PacketSplitAcrossWritesIsAnsweredOnceWhole) {
    manual_clock clock;
    simulated_board board({.clock = &clock});
    // Five bytes do not even complete the header, so nothing may be answered yet.
    board.receive(std::span(example_frame).first(5));
    EXPECT_TRUE(testing::drain(board).empty());
    board.receive(std::span(example_frame).subspan(5));
    EXPECT_TRUE(testing::unframe(testing::drain(board)));
}

TEST(TramletFrame, PacketsForOtherModulesAreNotAnswered) {
    manual_clock clock;
    simulated_board board({.clock = &clock});
    // The same payload sent to module 33 instead of 0x0020.
    board.receive(testing::frame(example_payload, 0x8000, 33));
    EXPECT_TRUE(testing::drain(board).empty());
}

}  // namespace
}  // namespace tarvic::sim
