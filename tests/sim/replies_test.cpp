// Every reply record, byte for byte, as the wire tables lay it out.
#include <gtest/gtest.h>

#include "board_exchange.h"
#include "sim/tramlet_frame.h"

namespace tarvic::sim {
namespace {

using namespace testing;

// The board reads its time from clock, which the fixture owns.
class Replies : public ::testing::Test {
  protected:
    manual_clock clock;
    simulated_board board{{.edition = "KP0", .clock = &clock}};

    // A missing reply fails the check but still returns empty bytes, so the size assertions that
    // follow stop the test.
    bytes ask(const bytes& request) {
        auto reply = ask_board(board, request);
        EXPECT_TRUE(reply) << "no reply";
        return reply.value_or(bytes{});
    }
};

// The SMBus CRC-8 over exactly the listed bytes.
std::uint8_t pec_of(std::initializer_list<std::uint8_t> b) {
    bytes v(b);
    return smbus_pec(v);
}

// Layout of the reply: noun 10, a zero, the address 0x68, the code, the word at bytes 4–5 and the
// PEC at 6. The status comes at 7 and the tag at 12. The PEC covers the write address 0xD0, the
// code, the read address 0xD1, then the low and the high byte.
TEST_F(Replies, ReadWordWithPec) {
    auto r = ask(read_word_pec(0x1F, 0x01020304));
    ASSERT_EQ(r.size(), 16U);
    EXPECT_EQ(bytes(r.begin(), r.begin() + 4), (bytes{10, 0, 0x68, 0x1F}));
    EXPECT_EQ(u16_at(r, 4), 16117);  // jeita_t1 after reset
    EXPECT_EQ(r[6], pec_of({0xD0, 0x1F, 0xD1, 16117 & 0xFF, 16117 >> 8}));
    EXPECT_EQ(r[7], 0);  // OK
    EXPECT_EQ(u32_at(r, 12), 0x01020304U);
}

// The reply repeats the written bytes in request order. Its PEC is taken low byte first: D0 1A 34
// 12.
TEST_F(Replies, WriteWordWithPecIsAnsweredInTheReadLayout) {
    // The request of the worked example: address 0x68, code 0x1A, data 0x1234, tag 7.
    bytes request{0x0A, 0x01, 0x68, 0x1A, 0x12, 0x34, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07};
    EXPECT_EQ(write_word_pec(0x1A, 0x1234, 7), request);
    auto r = ask(request);
    ASSERT_EQ(r.size(), 16U);
    EXPECT_EQ(bytes(r.begin(), r.begin() + 6), (bytes{10, 0, 0x68, 0x1A, 0x12, 0x34}));
    EXPECT_EQ(r[6], pec_of({0xD0, 0x1A, 0x34, 0x12}));
    EXPECT_EQ(r[7], 0);
    EXPECT_EQ(u32_at(r, 12), 7U);
    EXPECT_EQ(board.read_register(0x1A), 0x1234);
}

// The wrong PEC is echoed and the status is 2. The register keeps its reset value of 31.
TEST_F(Replies, WriteWithAWrongPecByteIsRefused) {
    auto r = ask(write_word_pec(0x1A, 0x0005, 1, 0x00AA));
    EXPECT_EQ(r[6], 0xAA);
    EXPECT_EQ(r[7], 2);  // PEC_ERR
    EXPECT_EQ(board.read_register(0x1A), 31);
}

// Without a PEC the reply is 15 bytes under noun 13. The word sits high byte first at 4–5, and the
// tag comes at 11.
TEST_F(Replies, ReadAndWriteWordWithoutPec) {
    auto w = ask(write_word(0x1C, 0xBEEF, 9));
    ASSERT_EQ(w.size(), 15U);
    EXPECT_EQ(bytes(w.begin(), w.begin() + 7), (bytes{13, 0, 0x68, 0x1C, 0xBE, 0xEF, 0}));
    EXPECT_EQ(u32_at(w, 11), 9U);
    auto r = ask(read_word(0x1C, 10));
    ASSERT_EQ(r.size(), 15U);
    EXPECT_EQ(u16_at(r, 4), 0xBEEF);
    EXPECT_EQ(u32_at(r, 11), 10U);
}

// Reply layout: noun, 0, address, a 32-byte bitmap of the requested codes and the tag at 35. The
// words follow from 43 in ascending code order (0x12, 0x1F, 0x3A), then a 32-byte success bitmap.
// That makes 43 + 3×2 + 32 = 81 bytes for both nouns.
TEST_F(Replies, ListReadCarriesWordsInCodeOrderThenTheSuccessBitmap) {
    // 0x12 holds no register: its success bit stays clear.
    for (std::uint8_t noun : {11, 14}) {
        auto r = ask(read_list(noun, {0x3A, 0x1F, 0x12}, 77));
        ASSERT_EQ(r.size(), 43U + 6U + 32U) << int(noun);
        EXPECT_EQ(bytes(r.begin(), r.begin() + 3), (bytes{noun, 0, 0x68}));
        EXPECT_EQ(bytes(r.begin() + 3, r.begin() + 35), bitmap_of({0x3A, 0x1F, 0x12}));
        EXPECT_EQ(u32_at(r, 35), 77U);
        EXPECT_EQ(u16_at(r, 43), 0);      // 0x12
        EXPECT_EQ(u16_at(r, 45), 16117);  // 0x1F
        EXPECT_EQ(u16_at(r, 47), board.read_register(0x3A));
        EXPECT_EQ(bytes(r.begin() + 49, r.end()), bitmap_of({0x3A, 0x1F}));
    }
}

// With no codes the reply has no words, only the header and an all-zero bitmap.
TEST_F(Replies, EmptyListReadIsAnsweredWithAnEmptyBitmap) {
    auto r = ask(read_list(11, {}, 3));
    ASSERT_EQ(r.size(), 43U + 32U);
    EXPECT_EQ(bytes(r.begin() + 43, r.end()), bytes(32, 0));
}

// Noun 9 is the PEC form and noun 8 the plain one. With no alert, both carry address 0. The PEC
// form has 1 at byte 4 and the tag at 10. The plain form has 0 at byte 4, meaning no device
// answered, and the tag at 9.
TEST_F(Replies, AlertResponseWithoutAlertGetsNoAnswerFromTheBus) {
    auto pec_form = ask(tagged(9, 5));
    ASSERT_EQ(pec_form.size(), 14U);
    EXPECT_EQ(bytes(pec_form.begin(), pec_form.begin() + 5), (bytes{9, 0, 0, 0, 1}));
    EXPECT_EQ(u32_at(pec_form, 10), 5U);
    auto plain = ask(tagged(8, 6));
    ASSERT_EQ(plain.size(), 13U);
    EXPECT_EQ(bytes(plain.begin(), plain.begin() + 5), (bytes{8, 0, 0, 0, 0}));
    EXPECT_EQ(u32_at(plain, 9), 6U);
}

// Noun 4 reads the alert line, and byte 2 is 1 while it is held. The response then gives 0x68 at
// 2, the released line at 3 and OK at 4. Its PEC covers 0x19, the SMBus Alert Response Address
// 0x0C with the read bit, then 0x68.
TEST_F(Replies, AlertResponseAnswersTheChipAddressAndReleasesTheLine) {
    ask(write_word(0x04, 0, 1));        // vin_hi_alert_limit 0 V: vin is above it
    ask(write_word(0x0D, 1U << 8, 2));  // en_vin_hi_alert
    auto line = ask(tagged(4, 3));
    ASSERT_EQ(line.size(), 11U);
    EXPECT_EQ(bytes(line.begin(), line.begin() + 3), (bytes{4, 0, 1}));
    EXPECT_EQ(u32_at(line, 7), 3U);

    auto r = ask(tagged(9, 4));
    EXPECT_EQ(r[2], 0x68);
    EXPECT_EQ(r[3], 0);  // the line is released by the response
    EXPECT_EQ(r[4], 0);  // OK
    EXPECT_EQ(r[5], pec_of({0x19, 0x68}));
    EXPECT_EQ(ask(tagged(4, 5))[2], 0);
}

// In the plain form, byte 4 turns to 1 once a device answers.
TEST_F(Replies, AlertResponseWithoutPecReportsThatADeviceAnswered) {
    ask(write_word(0x04, 0, 1));
    ask(write_word(0x0D, 1U << 8, 2));
    auto r = ask(tagged(8, 3));
    EXPECT_EQ(bytes(r.begin(), r.begin() + 5), (bytes{8, 0, 0x68, 0, 1}));
}

// Noun 12 selects by its second byte: 0 reads a byte (the low byte of 16117), 1 writes one and 3
// sends a command byte. The send reply is one byte shorter.
TEST_F(Replies, ByteCommandsAnswerInTheReadByteOrSendByteLayout) {
    auto read = ask(bytes{12, 0, 0x68, 0x1F, 0, 0, 0, 4});
    ASSERT_EQ(read.size(), 14U);
    EXPECT_EQ(bytes(read.begin(), read.begin() + 6), (bytes{12, 0, 0x68, 0x1F, 16117 & 0xFF, 0}));
    EXPECT_EQ(u32_at(read, 10), 4U);
    auto write = ask(bytes{12, 1, 0x68, 0x1F, 0x55, 0, 0, 0, 5});
    EXPECT_EQ(bytes(write.begin(), write.begin() + 6), (bytes{12, 0, 0x68, 0x1F, 0x55, 1}));
    auto send = ask(bytes{12, 3, 0x68, 0x42, 0, 0, 0, 6});
    ASSERT_EQ(send.size(), 13U);
    EXPECT_EQ(bytes(send.begin(), send.begin() + 5), (bytes{12, 3, 0x68, 0x42, 0}));
    EXPECT_EQ(u32_at(send, 9), 6U);
}

// Noun 3 carries the word high byte first at 4–5 and its PEC at 6. A CRC-8 over the message
// followed by its own PEC comes out 0.
TEST_F(Replies, FirstVersionReadWordCarriesAPecThatChecksOut) {
    auto r = ask(bytes{3, 0, 0x68, 0x1F});
    ASSERT_EQ(r.size(), 7U);
    bytes check{0xD0, 0x1F, 0xD1, r[5], r[4], r[6]};
    EXPECT_EQ(smbus_pec(check), 0);
}

TEST_F(Replies, FirstVersionWriteWordChecksItsPecAndAnswersInTheReadLayout) {
    // 0x3B: the CRC-8 of D0 1A 34 12; the reply's PEC covers D0 1A D1 34 12.
    auto r = ask(bytes{3, 1, 0x68, 0x1A, 0x12, 0x34, 0x3B});
    EXPECT_EQ(r, (bytes{3, 0, 0x68, 0x1A, 0x12, 0x34, 0x01}));
    EXPECT_EQ(board.read_register(0x1A), 0x1234);
    // Same PEC with different data: the PEC no longer matches, so no reply comes and the register
    // keeps 0x1234.
    EXPECT_FALSE(ask_board(board, bytes{3, 1, 0x68, 0x1A, 0x00, 0x05, 0x3B}));
    EXPECT_EQ(board.read_register(0x1A), 0x1234);
}

// The unknown noun 5 is answered in the 16-byte layout with status 3, and the tag is kept.
TEST_F(Replies, UnknownCommandIsReportedAsNotImplemented) {
    auto r = ask(bytes{5, 0, 0x68, 0x10, 0, 0, 0, 8});
    ASSERT_EQ(r.size(), 16U);
    EXPECT_EQ(r[7], 3);
    EXPECT_EQ(u32_at(r, 12), 8U);
}

// Status 1 is returned for a code with no register, for 0x2A, and for any address other than 0x68.
TEST_F(Replies, CodesWithoutRegisterAndOtherAddressesAreNacked) {
    EXPECT_EQ(ask(read_word_pec(0x12, 1))[7], 1);
    EXPECT_EQ(ask(read_word_pec(0x2A, 1))[7], 1);  // no absorb phase on Li-ion
    EXPECT_EQ(ask(read_word_pec(0x3A, 1, 0x69))[7], 1);
}

}  // namespace
}  // namespace tarvic::sim
