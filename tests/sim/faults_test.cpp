// Each fault switch, per command code and globally.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_exchange.h"
#include "sim/in_process_port.h"

namespace tarvic::sim {
namespace {

using namespace testing;

// Each test gets a fresh board driven by a manual clock, so no fault or register change carries
// over between tests.
class Faults : public ::testing::Test {
  protected:
    manual_clock clock;
    simulated_board board{{.clock = &clock}};
};

TEST_F(Faults, StatusFaultsHitOnlyTheirCode) {
    struct row {
        fault_kind kind;
        std::uint8_t status;
    };
    for (auto [kind, status] : {row{fault_kind::nack, 1}, row{fault_kind::pec_error, 2},
                                row{fault_kind::unknown_status, 5}}) {
        // Cleared for each row, so the previous row's fault cannot change this row's status.
        board.clear_faults();
        board.inject(kind, 0x3A);
        // Byte 7 of a Read Word reply is its status: 1 for nack, 2 for a PEC error, 5 here for
        // unknown_status, and 0 for success.
        EXPECT_EQ(ask_board(board, read_word_pec(0x3A, 1))->at(7), status) << fault_name(kind);
        EXPECT_EQ(ask_board(board, read_word_pec(0x3B, 2))->at(7), 0) << fault_name(kind);
    }
}

TEST_F(Faults, NackedWriteLeavesTheRegister) {
    board.inject(fault_kind::nack, 0x1A);
    auto r = ask_board(board, write_word_pec(0x1A, 3, 1));
    EXPECT_EQ(r->at(7), 1);
    EXPECT_EQ(u16_at(*r, 4), 3);  // the reply still echoes the data
    EXPECT_EQ(board.read_register(0x1A), 31);
}

TEST_F(Faults, WriteNackRefusesWritesOnlyAndIsNotUsedUpByReads) {
    board.inject(fault_kind::nack_write, 0x1A, 1);
    EXPECT_EQ(ask_board(board, read_word_pec(0x1A, 1))->at(7), 0);
    // In a one-word list reply the success bitmap starts at 45, and 0x1A (26) is bit 2 of bitmap
    // byte 3, hence 0x04.
    EXPECT_EQ(ask_board(board, read_list(11, {0x1A}, 2))->at(45 + 3), 0x04);  // success bit of 0x1A
    // The single counted write refusal is spent here; the next write goes through.
    EXPECT_EQ(ask_board(board, write_word_pec(0x1A, 3, 3))->at(7), 1);
    EXPECT_EQ(board.read_register(0x1A), 31);
    EXPECT_EQ(ask_board(board, write_word_pec(0x1A, 3, 4))->at(7), 0);
    EXPECT_EQ(board.read_register(0x1A), 3);
}

TEST_F(Faults, NackClearsTheSuccessBitOfThatCodeInAListRead) {
    board.inject(fault_kind::nack, 0x3A);
    auto r = ask_board(board, read_list(11, {0x1E, 0x3A}, 1));
    // Two words put the bitmap at 47; only 0x1E's bit remains set.
    EXPECT_EQ(bytes(r->begin() + 47, r->end()), bitmap_of({0x1E}));
}

TEST_F(Faults, NackOfTheAlertResponseMeansNoDeviceAnswered) {
    board.write_register(0x04, 0);
    // A limit of 0 with the vin high alert enabled raises SMBALERT, so the alert response has a
    // device to report.
    board.write_register(0x0D, 1U << 8);
    board.inject(fault_kind::nack, std::nullopt, 1);
    // The one counted global nack hits the Alert Response (noun 9), whose byte 4 then reads 1; the
    // next one returns the address 0x68 at byte 2.
    EXPECT_EQ(ask_board(board, tagged(9, 1))->at(4), 1);  // I2C_ERR
    EXPECT_EQ(ask_board(board, tagged(9, 2))->at(2), 0x68);
}

TEST_F(Faults, CountedBusFaultIsNotUsedUpByAnSmbalertRead) {
    for (auto kind : {fault_kind::nack, fault_kind::pec_error, fault_kind::unknown_status}) {
        board.clear_faults();
        board.clear_transactions();
        board.inject(kind, std::nullopt, 1);
        // The SMBALERT read (noun 4) passes untouched, so the count is still there for the next
        // Read Word, which uses it up.
        ASSERT_TRUE(ask_board(board, tagged(4, 1))) << fault_name(kind);
        EXPECT_NE(ask_board(board, read_word_pec(0x3A, 2))->at(7), 0) << fault_name(kind);
        EXPECT_EQ(ask_board(board, read_word_pec(0x3A, 3))->at(7), 0) << fault_name(kind);
        EXPECT_TRUE(board.transactions().front().faults.empty()) << fault_name(kind);
    }
}

TEST_F(Faults, WrongTagChangesTheEchoedTag) {
    board.inject(fault_kind::wrong_tag, 0x3A, 1);
    // The echoed tag sits at byte 12 of a Read Word reply; the count of 1 is spent on tag 7.
    EXPECT_NE(u32_at(*ask_board(board, read_word_pec(0x3A, 7)), 12), 7U);
    EXPECT_EQ(u32_at(*ask_board(board, read_word_pec(0x3A, 8)), 12), 8U);
}

TEST_F(Faults, NoReplyStillPerformsTheWrite) {
    board.inject(fault_kind::no_reply, 0x1A, 1);
    EXPECT_FALSE(ask_board(board, write_word_pec(0x1A, 4, 1)));
    // The register changes although the host never hears back.
    EXPECT_EQ(board.read_register(0x1A), 4);
    EXPECT_TRUE(ask_board(board, read_word_pec(0x1A, 2)));
}

TEST_F(Faults, CorruptCrcSpoilsOnlyTheChecksum) {
    board.inject(fault_kind::corrupt_crc, 0x3A);
    board.receive(frame(read_word_pec(0x3A, 1)));
    auto wire = drain(board);
    // The frame keeps its full 26 bytes; only the CRC no longer matches.
    EXPECT_EQ(wire.size(), 26U);
    EXPECT_FALSE(unframe(wire));
}

TEST_F(Faults, GarbageComesBeforeAnIntactReply) {
    board.inject(fault_kind::garbage_before);
    board.receive(frame(read_word_pec(0x3A, 1)));
    auto wire = drain(board);
    const bytes marker{0x51, 0x56};
    auto start = std::search(wire.begin(), wire.end(), marker.begin(), marker.end());
    // The first marker found must not be at the start, so some bytes came before the reply.
    ASSERT_NE(start, wire.begin());
    EXPECT_TRUE(unframe(bytes(start, wire.end())));
}

TEST_F(Faults, LateReplyArrivesAfterTheDelay) {
    const auto delay = std::chrono::milliseconds(150);
    simulated_board late({.clock = &clock, .late_reply_delay = delay});
    late.inject(fault_kind::late_reply);
    // A 20 ms read time-out, far below the 150 ms delay, so the helper's first read comes back
    // before the reply is due.
    in_process_port port(late, "sim", {port_duration(0.02), {}});
    expect_reply_no_sooner_than(port, delay);
}

TEST_F(Faults, CountedFaultsRunOutAndGlobalOnesHitIdentityQueries) {
    board.inject(fault_kind::no_reply, std::nullopt, 2);
    // The bare 'i' identity query takes the first of the two no_reply hits, and the following read
    // takes the second.
    board.receive(bytes{'i'});
    EXPECT_FALSE(ask_board(board, read_word_pec(0x3A, 1)));
    EXPECT_TRUE(ask_board(board, read_word_pec(0x3A, 2)));
    auto log = board.transactions();
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[0].kind, transaction::type::identity);
    EXPECT_EQ(log[1].faults, std::vector<fault_kind>{fault_kind::no_reply});
    EXPECT_TRUE(log[2].faults.empty());
    EXPECT_THROW(board.inject(fault_kind::nack, 0x3A, 0), std::invalid_argument);
}

TEST_F(Faults, ShareHitsAboutThatPartOfTheTransactionsAndCountsOnlyItsHits) {
    // Expected hits are 400 × 0.25 = 100, but the count of 40 tallies only hits and retires the
    // rule first.
    board.inject(fault_rule{fault_kind::nack, 0x3A, 40, 0.25});
    int nacked = 0;
    for (std::uint32_t tag = 0; tag < 400; ++tag)
        nacked += ask_board(board, read_word_pec(0x3A, tag))->at(7) != 0;
    EXPECT_EQ(nacked, 40);  // the count runs out before the 400 reads do
    board.clear_faults();
    board.inject(fault_rule{fault_kind::nack, 0x3A, std::nullopt, 0.25});
    nacked = 0;
    for (std::uint32_t tag = 0; tag < 400; ++tag)
        nacked += ask_board(board, read_word_pec(0x3A, tag))->at(7) != 0;
    // At a share of 0.25, 400 reads average 100 hits; 60 to 140 leaves room for chance.
    EXPECT_GT(nacked, 60);
    EXPECT_LT(nacked, 140);
}

TEST_F(Faults, ShareOutsideZeroToOneIsRefused) {
    for (double share : {0.0, -0.5, 1.5}) {
        EXPECT_THROW(board.inject(fault_rule{fault_kind::nack, 0x3A, std::nullopt, share}),
                     std::invalid_argument)
            << share;
    }
}

TEST_F(Faults, WriteStallTimesOutWritesUntilReleased) {
    in_process_port port(board, "sim", {{}, port_duration(0.01)});
    board.set_write_stall(true);
    EXPECT_THROW(port.write(frame(read_word_pec(0x3A, 1))), write_timeout_error);
    board.set_write_stall(false);
    // 18 bytes: the 8-byte payload plus 10 bytes of framing, all taken once the stall is released.
    EXPECT_EQ(port.write(frame(read_word_pec(0x3A, 1))), 18U);
}

TEST_F(Faults, NamesRoundTrip) {
    for (auto kind : {fault_kind::no_reply, fault_kind::late_reply, fault_kind::corrupt_crc,
                      fault_kind::garbage_before, fault_kind::wrong_tag, fault_kind::nack,
                      fault_kind::pec_error, fault_kind::unknown_status, fault_kind::nack_write}) {
        EXPECT_EQ(parse_fault_kind(fault_name(kind)), kind);
    }
    EXPECT_FALSE(parse_fault_kind("bogus"));
}

}  // namespace
}  // namespace tarvic::sim
