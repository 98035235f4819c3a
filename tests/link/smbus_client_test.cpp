/*
 * Drives SMBus_Tramlet_interface against the simulated board of board_fixture and against
 * fake_ports that answer with hand-made reply payloads. The fixture provides link, board, record,
 * wrapper and requests(), which lists the payloads of the requests the board received. The cases
 * cover word reads and writes with and without PEC, the request bytes and tag counting, how
 * statuses map to exceptions, and wire faults that the client rides over. They also cover list
 * reads with their bitmaps, the alert line and alert response, refused byte operations and
 * arguments, unplug and replug, concurrent threads, and the first-version commands.
 */
#include <gtest/gtest.h>

#include <thread>

#include "board_fixture.h"
#include "fake_port.h"
#include "link/link_errors.h"

namespace tarvic {
namespace {

using sim::fault_kind;
using testing::board_fixture;
using testing::bytes;
using testing::chip;

// A pec of false takes the other command path, and the board sees its result. The record holds the
// edition code reported by the board the wrapper connected to.
TEST_F(board_fixture, WriteThenReadAWord) {
    EXPECT_EQ(link.write_word(chip, 0x1A, 0x0012), 0x0012);
    EXPECT_EQ(link.read_word(chip, 0x1A), 0x0012);
    EXPECT_EQ(board.read_register(0x1A), 0x0012);
    EXPECT_EQ(link.read_word(chip, 0x1A, false), 0x0012);
    EXPECT_EQ(link.write_word(chip, 0x1A, 0x0013, false), 0x0013);
    EXPECT_EQ(board.read_register(0x1A), 0x0013);
    EXPECT_EQ(record.edition_code(), "KP0");
}

// The request is noun 0x0A, verb 1, address, code, then the data high byte first. The tag 7 fills
// the last four bytes, high byte first.
TEST_F(board_fixture, WriteWordRequestBytes) {
    link.set_tag(7);
    link.write_word(chip, 0x1A, 0x1234);
    EXPECT_EQ(requests().back(),
              (bytes{0x0A, 0x01, 0x68, 0x1A, 0x12, 0x34, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07}));
}

// The client retries the lost read: three requests all carry tag 2 before receive_timeout is
// thrown. After 0xFFFFFFFF the tag wraps to 0.
TEST_F(board_fixture, TagsCountUpWrapAndAreUsedByLostRequests) {
    link.read_word(chip, 0x1A);
    link.read_word(chip, 0x1A);
    board.inject(fault_kind::no_reply, std::nullopt, 3);
    EXPECT_THROW(link.read_word(chip, 0x1A), receive_timeout);
    link.set_tag(0xFFFFFFFFull);
    link.read_word(chip, 0x1A);
    link.read_word(chip, 0x1A);
    std::vector<std::uint32_t> seen;
    for (const auto& r : requests())
        seen.push_back((std::uint32_t{r[4]} << 24) | (r[5] << 16) | (r[6] << 8) | r[7]);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 1, 2, 2, 2, 0xFFFFFFFF, 0}));
}

// The fault injected for 0x1A stays in place for both the read and the write of a pass, and
// clear_faults resets it between passes. The rfind(text, 0) == 0 check only needs what() to start
// with the expected text.
TEST_F(board_fixture, FailedStatusesRaiseTheirExactKindForReadsAndWrites) {
    struct failure {
        fault_kind fault;
        std::string kind;
        std::string text;
    };
    const failure cases[] = {
        {fault_kind::nack, "i2c_error", "i2c NACK or error"},
        {fault_kind::pec_error, "PEC_error", "PEC failure"},
        {fault_kind::unknown_status, "SMBus_Exception", "Unexpected status 5"},
    };
    for (const auto& c : cases) {
        for (bool pec : {true, false}) {
            board.clear_faults();
            board.inject(c.fault, 0x1A);
            for (int op = 0; op < 2; ++op) {
                try {
                    if (op == 0)
                        link.read_word(chip, 0x1A, pec);
                    else
                        link.write_word(chip, 0x1A, 1, pec);
                    ADD_FAILURE() << c.kind << " not raised, pec " << pec << " op " << op;
                } catch (const SMBus_Exception& e) {
                    EXPECT_EQ(e.kind(), c.kind);
                    // This holds only when the message starts with c.text.
                    EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
                }
            }
        }
    }
}

// A board that never answers gives reads the receive_timeout kind but writes the plain timeout
// kind. The list read, the alert-line read and the alert response all throw receive_timeout.
TEST_F(board_fixture, NoReplyIsAReceiveTimeoutForReadsAndATimeoutForWrites) {
    board.inject(fault_kind::no_reply);
    try {
        link.read_word(chip, 0x1A);
        FAIL();
    } catch (const timeout& e) {
        EXPECT_STREQ(e.kind(), "receive_timeout");
        EXPECT_STREQ(e.what(), "No timely response packet from demoboard");
    }
    try {
        link.write_word(chip, 0x1A, 1);
        FAIL();
    } catch (const timeout& e) {
        EXPECT_STREQ(e.kind(), "timeout");
    }
    EXPECT_THROW(link.read_word_list(chip, {0x1A}), receive_timeout);
    EXPECT_THROW(link.read_smbalert(), receive_timeout);
    EXPECT_THROW(link.alert_response(), receive_timeout);
}

// Each fault hits only one reply, and the read still returns the value. The second read checks
// that no stray reply, such as a late one, is taken by the next exchange.
TEST_F(board_fixture, WireFaultsOfOneReplyAreRidden) {
    const fault_kind faults[] = {fault_kind::garbage_before, fault_kind::corrupt_crc,
                                 fault_kind::wrong_tag, fault_kind::late_reply,
                                 fault_kind::no_reply};
    board.write_register(0x1A, 0x0021);
    for (auto f : faults) {
        board.inject(f, std::nullopt, 1);
        EXPECT_EQ(link.read_word(chip, 0x1A), 0x0021) << sim::fault_name(f);
        EXPECT_EQ(link.read_word(chip, 0x1A), 0x0021) << sim::fault_name(f);
    }
}

// A repeated code gives one entry, so three codes give two results.
TEST_F(board_fixture, ListReadReturnsWordsAndErrorObjects) {
    board.write_register(0x1A, 0x0101);
    board.write_register(0x1F, 0x0202);
    auto result = link.read_word_list(chip, {0x1F, 0x1A, 0x1F});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(std::get<int>(result.at(0x1A)), 0x0101);
    EXPECT_EQ(std::get<int>(result.at(0x1F)), 0x0202);
    auto request = requests().back();
    // The 39 bytes are 7 leading bytes and then a 32-byte bitmap with one bit per code 0..255.
    // Code c sets bit c%8 of byte c/8, so 0x1A (26) is byte 3 bit 2 and 0x1F (31) is byte 3 bit 7.
    ASSERT_EQ(request.size(), 39u);
    EXPECT_EQ(request[7 + 3], (1 << 2) | (1 << 7));  // 0x1A and 0x1F share byte 3

    for (bool pec : {true, false}) {
        board.inject(fault_kind::nack, 0x1A);
        // A code that fails comes back as an error object in the map instead of a throw. Its
        // message depends on whether PEC was asked for, and the other code is still read.
        auto failed = link.read_word_list(chip, {0x1A, 0x1F}, pec);
        auto err = std::get<error_ptr>(failed.at(0x1A));
        EXPECT_STREQ(err->kind(), "i2c_error");
        EXPECT_STREQ(err->what(), pec ? "i2c or PEC error" : "i2c error");
        EXPECT_EQ(std::get<int>(failed.at(0x1F)), 0x0202);
        board.clear_faults();
    }
    // An empty list sends an all-zero bitmap and returns an empty map.
    EXPECT_TRUE(link.read_word_list(chip, {}).empty());
    auto empty_request = requests().back();
    EXPECT_EQ(bytes(empty_request.begin() + 7, empty_request.end()), bytes(32, 0));
}

TEST_F(board_fixture, AlertLineAndAlertResponse) {
    EXPECT_FALSE(link.read_smbalert());
    EXPECT_EQ(link.alert_response(), std::nullopt);
    EXPECT_EQ(link.alert_response(false), std::nullopt);
    link.write_word(chip, 0x03, 0x7FFF);  // vin below this limit raises the alert
    link.write_word(chip, 0x0D, 1 << 9);  // enable it
    EXPECT_TRUE(link.read_smbalert());
    // The alert response names the chip's address. Afterwards the alert line reads clear again.
    EXPECT_EQ(link.alert_response(), chip);
    EXPECT_FALSE(link.read_smbalert());
}

// The byte write and send are refused before any request goes out, so the request count is
// unchanged. The byte reads with their default PEC are refused too.
TEST_F(board_fixture, ByteOperationsOnlyWithoutPec) {
    auto before = requests().size();
    EXPECT_THROW(link.write_byte(chip, 0x1A, 1), not_implemented_error);
    EXPECT_THROW(link.send_byte(chip, 1), not_implemented_error);
    EXPECT_EQ(requests().size(), before);
    EXPECT_THROW(link.read_byte(chip, 0x1A), not_implemented_error);
    EXPECT_THROW(link.receive_byte(chip), not_implemented_error);
}

// Each out-of-range code, value or address is refused before sending, so the tag stays at 0 and no
// request reaches the board.
TEST_F(board_fixture, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    EXPECT_THROW(link.read_word(chip, 256), assertion_failure);
    EXPECT_THROW(link.write_word(chip, 0x1A, 65536), assertion_failure);
    EXPECT_THROW(link.read_word_list(chip, {1, -1}), assertion_failure);
    EXPECT_THROW(link.read_word(256, 1), assertion_failure);
    EXPECT_EQ(link.tag(), 0u);
    EXPECT_TRUE(requests().empty());
    // A src_id or dest_id of 0 is a link_value_error, 65535 is accepted, and a null port fails an
    // assertion. With no src_id given, the client picks one of at least 0x8000.
    EXPECT_THROW(SMBus_Tramlet_interface(wrapper, {.src_id = 0}), link_value_error);
    EXPECT_THROW(SMBus_Tramlet_interface(wrapper, {.src_id = 1, .dest_id = 0}), link_value_error);
    EXPECT_NO_THROW(SMBus_Tramlet_interface(wrapper, {.src_id = 65535}));
    EXPECT_THROW(SMBus_Tramlet_interface(std::shared_ptr<serial_port>()), assertion_failure);
    auto random = SMBus_Tramlet_interface(wrapper);
    EXPECT_GE(random.src_id(), 0x8000);
}

TEST_F(board_fixture, UnplugFailsWithThePortErrorAndReplugReconnects) {
    board.write_register(0x1A, 0x0007);
    board.unplug();
    // The first read finds the port gone and throws port_error. The next throws no_serial_object
    // because no board can be found to reconnect to.
    EXPECT_THROW(link.read_word(chip, 0x1A), port_error);
    EXPECT_THROW(link.read_word(chip, 0x1A), no_serial_object);
    board.replug("WQ1");
    // After replug the list read reconnects. The record and the port name now come from the new
    // board.
    EXPECT_EQ(link.read_word_list(chip, {0x1A}).size(), 1u);
    EXPECT_EQ(record.edition_code(), "WQ1");
    EXPECT_EQ(wrapper->port(), sim::default_board_device);
}

// A board that answers as slowly as a real one, whose port the wrapper has to find again first:
// the finder's scan at that pace outlasts a read's whole slot, and the request that goes out after
// it still waits its slot for the reply. It is sent once, and no second reply is left to meet the
// next exchange.
TEST_F(board_fixture, ARequestThatGoesOutAfterAReconnectIsSentOnce) {
    // At 30 ms per reply, the finder's scan after replug takes longer than a read's slot.
    board.set_reply_latency(std::chrono::milliseconds(30));
    board.unplug();
    EXPECT_THROW(link.read_word(chip, 0x1A), port_error);
    board.replug();
    // Clearing the transactions makes requests() count only what is sent after the reconnect.
    board.clear_transactions();
    // The capture records the message printed when a valid but unexpected reply is met.
    testing::console_capture out;
    EXPECT_EQ(link.read_word_list(chip, {0x1A}).size(), 1u);
    EXPECT_EQ(requests().size(), 1u);
    link.read_word(chip, 0x1A);
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_FALSE(out.has("ask() got a valid Tramlet packet but not the expected one"));
}

// Two threads each read their own register 40 times through the one link. Any wrong value or
// exception is counted, under the mutex.
TEST_F(board_fixture, TransactionsOfSeveralThreadsDoNotMix) {
    board.write_register(0x1A, 0x0011);
    board.write_register(0x1F, 0x0022);
    int failures = 0;
    std::mutex m;
    auto worker = [&](int code, int value) {
        for (int i = 0; i < 40; ++i) {
            try {
                if (link.read_word(chip, code) != value)
                    throw std::runtime_error("wrong value");
            } catch (const std::exception&) {
                std::lock_guard lock(m);
                ++failures;
            }
        }
    };
    std::thread a(worker, 0x1A, 0x0011);
    std::thread b(worker, 0x1F, 0x0022);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
}

// The operations that no caller of the application reaches, opened up for their tests.
struct hidden_operations : SMBus_Tramlet_interface {
    using SMBus_Tramlet_interface::_read_byte_v2;
    using SMBus_Tramlet_interface::_read_word_pec_v1;
    using SMBus_Tramlet_interface::_write_word_pec_v1;
    using SMBus_Tramlet_interface::SMBus_Tramlet_interface;
};

// It shares the fixture's wrapper but has its own src_id.
struct hidden_operations_on_board : board_fixture {
    hidden_operations hidden{wrapper, {.src_id = 0x8124}};
};

// The first-version read sends only noun 3, verb 0, address and code, with no tag, and the tag
// stays at 0 after both calls.
TEST_F(hidden_operations_on_board, FirstVersionWordsTravelWithoutTag) {
    board.write_register(0x1A, 0x0021);
    EXPECT_EQ(hidden._read_word_pec_v1(chip, 0x1A), 0x0021);
    EXPECT_EQ(requests().back(), (bytes{0x03, 0x00, 0x68, 0x1A}));
    EXPECT_EQ(hidden._write_word_pec_v1(chip, 0x1A, 0x1234), 0x1234);
    // 0x3B: the CRC-8 of the bus bytes D0 1A 34 12 (write address, code, data low, data high).
    EXPECT_EQ(requests().back(), (bytes{0x03, 0x01, 0x68, 0x1A, 0x12, 0x34, 0x3B}));
    EXPECT_EQ(board.read_register(0x1A), 0x1234);
    EXPECT_EQ(hidden.tag(), 0u);
}

// Either fault leaves the first-version client with no reply it accepts. The read throws
// receive_timeout and the write throws plain timeout.
TEST_F(hidden_operations_on_board, FirstVersionWithoutAReplyThatChecksOutTimesOut) {
    // A damaged PEC byte and a NACK (which the board answers with nothing) look alike here.
    for (auto fault : {fault_kind::pec_error, fault_kind::nack}) {
        board.clear_faults();
        board.inject(fault, 0x1A);
        try {
            hidden._read_word_pec_v1(chip, 0x1A);
            ADD_FAILURE() << sim::fault_name(fault);
        } catch (const timeout& e) {
            EXPECT_STREQ(e.kind(), "receive_timeout");
            EXPECT_STREQ(e.what(), "No timely response packet from demoboard");
        }
        try {
            hidden._write_word_pec_v1(chip, 0x1A, 1);
            ADD_FAILURE() << sim::fault_name(fault);
        } catch (const timeout& e) {
            EXPECT_STREQ(e.kind(), "timeout");
        }
    }
    // A value over 16 bits is refused by assertion.
    EXPECT_THROW(hidden._write_word_pec_v1(chip, 0x1A, 65536), assertion_failure);
}

// With the register at 0x1234, a byte read returns the low byte 0x34. The request is noun 12 with
// tag 9 in its last four bytes.
TEST_F(hidden_operations_on_board, ReadByteIsServedWithoutPecOnly) {
    board.write_register(0x1F, 0x1234);
    hidden.set_tag(9);
    EXPECT_EQ(hidden._read_byte_v2(chip, 0x1F, false), 0x34);
    EXPECT_EQ(requests().back(), (bytes{12, 0, 0x68, 0x1F, 0, 0, 0, 9}));
    auto sent = requests().size();
    // The default read with PEC is refused before anything is sent.
    EXPECT_THROW(hidden._read_byte_v2(chip, 0x1F), not_implemented_error);
    EXPECT_EQ(requests().size(), sent);
    board.inject(fault_kind::nack, 0x1F);
    EXPECT_THROW(hidden._read_byte_v2(chip, 0x1F, false), i2c_error);
    board.inject(fault_kind::no_reply);
    EXPECT_THROW(hidden._read_byte_v2(chip, 0x1F, false), receive_timeout);
    // The public read_byte stays refused even without PEC.
    EXPECT_THROW(link.read_byte(chip, 0x1F, false), not_implemented_error);
}

// Replies crafted by hand, for statuses the simulated board never sends.
TEST(SMBusClient, NotImplementedStatusNamesTheCommand) {
    // Every request is answered with a reply that copies the request's address, code and tag and
    // carries status 3 in payload byte 7.
    auto port = std::make_shared<testing::fake_port>();
    SMBus_Tramlet_interface link(port, {.src_id = 0x8001});
    port->on_write = [&](const bytes& frame) {
        // frame[10] and frame[11] are the request's address and code: payload bytes 2 and 3 after
        // the 8 header bytes.
        bytes reply{0x0A, 0x00, frame[10], frame[11], 0, 0, 0, 3, 0, 0, 0, 0};
        // The request's tag is the last four bytes before the two CRC bytes.
        reply.insert(reply.end(), frame.end() - 6, frame.end() - 2);  // the request's tag
        port->feed(packet(0x20, 0x8001, std::nullopt, reply, std::nullopt).to_byte_array());
    };
    // It returns the message of command_not_implemented, or "nothing raised" if the call returns
    // normally.
    auto message = [](auto op) {
        try {
            op();
        } catch (const command_not_implemented& e) {
            return std::string(e.what());
        }
        return std::string("nothing raised");
    };
    EXPECT_EQ(message([&] { link.read_word(chip, 0x1A); }),
              "SMBus firmware module didn't recognize our read_word_pec_v2 command");
    EXPECT_EQ(message([&] { link.write_word(chip, 0x1A, 5); }),
              "SMBus firmware module didn't recognize our write_word_pec_v2 command");
}

// Only the third reply is an SMBALERT reply with the request's tag 0. The first has another noun
// and the second has tag 9. Only the third carries 0 at payload byte 2, so a true result would
// mean a wrong reply was taken.
TEST(SMBusClient, AlertLineReadTakesOnlyItsOwnReply) {
    auto port = std::make_shared<testing::fake_port>();
    SMBus_Tramlet_interface link(port, {.src_id = 0x8001});
    port->on_write = [&](const bytes&) {
        auto send = [&](bytes payload) {
            port->feed(packet(0x20, 0x8001, std::nullopt, payload, std::nullopt).to_byte_array());
        };
        send({0x0A, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});  // 11 bytes of another reply
        send({0x04, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9});  // an SMBALERT reply of another tag
        send({0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    };
    EXPECT_FALSE(link.read_smbalert());
}

// A port that answers every request with the given payloads, in order.
struct scripted_board {
    // port is declared before link, so it is built first and link receives a port that already
    // exists.
    std::shared_ptr<testing::fake_port> port = std::make_shared<testing::fake_port>();
    SMBus_Tramlet_interface link{port, {.src_id = 0x8001}};
    std::vector<bytes> replies;
    scripted_board() {
        // Every request gets all the scripted replies at once, so the client has to pick its own
        // among them.
        port->on_write = [this](const bytes&) {
            for (const auto& payload : replies)
                port->feed(
                    packet(0x20, 0x8001, std::nullopt, payload, std::nullopt).to_byte_array());
        };
    }
};

// It joins two byte vectors, for building reply payloads piece by piece.
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first reply has the right code, but its PEC does not match data 55 55. The second has the
// wrong code. Only the third is taken.
TEST(SMBusClient, FirstVersionTakesTheFirstReplyWhosePecChecksOut) {
    auto port = std::make_shared<testing::fake_port>();
    hidden_operations link(port, {.src_id = 0x8001});
    port->on_write = [&](const bytes&) {
        // noun, verb, addr_7bit, cc, data16, pec; 0x01 is the PEC of D0 1A D1 34 12.
        for (bytes payload :
             {bytes{3, 0, 0x68, 0x1A, 0x55, 0x55, 0x01}, bytes{3, 0, 0x68, 0x1B, 0x12, 0x34, 0x01},
              bytes{3, 0, 0x68, 0x1A, 0x12, 0x34, 0x01}})
            port->feed(packet(0x20, 0x8001, std::nullopt, payload, std::nullopt).to_byte_array());
    };
    EXPECT_EQ(link._read_word_pec_v1(chip, 0x1A), 0x1234);
}

// The reply's tag 4 matches the request. Status 3 in payload byte 5 makes the client throw
// command_not_implemented naming read_byte_v2.
TEST(SMBusClient, ReadByteNotImplementedStatusNamesTheCommand) {
    scripted_board b;
    hidden_operations link(b.port, {.src_id = 0x8001});
    link.set_tag(4);
    // noun, verb, addr_7bit, cc, data8, status, timestamp, tag
    b.replies = {{12, 0, 0x68, 0x1A, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4}};
    try {
        link._read_byte_v2(chip, 0x1A, false);
        FAIL();
    } catch (const command_not_implemented& e) {
        EXPECT_STREQ(e.what(), "SMBus firmware module didn't recognize our read_byte_v2 command");
    }
}

// A list reply is the head, the request's bitmap, the tag 5 and the time, the data words in
// ascending code order, and then a bitmap of the codes that succeeded. The first reply has the
// right tag, but its bitmap has bit 0 set, so it is passed over.
TEST(SMBusClient, ListReadTakesOnlyTheReplyWithItsOwnBitmap) {
    scripted_board b;
    b.link.set_tag(5);
    bytes bitmap(32, 0);
    // 0x1E (30) is byte 3 bit 6.
    bitmap[3] = 1 << 6;  // 0x1E
    // 0x3A (58) is byte 7 bit 2.
    bitmap[7] = 1 << 2;  // 0x3A
    auto other_bitmap = bitmap;
    other_bitmap[0] = 1;
    const bytes head{11, 0, 0x68};
    const bytes tag_and_time{0, 0, 0, 5, 0, 0, 0, 0};
    bytes success(32, 0);
    success[3] = 1 << 6;  // 0x3A failed
    b.replies = {head + other_bitmap + tag_and_time + bytes{0, 9, 0, 9} + bitmap,
                 head + bitmap + tag_and_time + bytes{0x12, 0x34, 0x56, 0x78} + success};
    // The duplicate 0x3A collapses. 0x1E gets the first word 0x1234. 0x3A's word 0x5678 is dropped
    // because its success bit is clear.
    auto words = b.link.read_word_list(chip, {0x3A, 0x1E, 0x3A});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(std::get<int>(words.at(0x1E)), 0x1234);
    auto failed = std::get<error_ptr>(words.at(0x3A));
    EXPECT_STREQ(failed->kind(), "i2c_error");
    EXPECT_STREQ(failed->what(), "i2c or PEC error");
}

// The first reply has the right tag but verb 1, so it is passed over. The reply with verb 0 gives
// back 0x1234.
TEST(SMBusClient, WriteWordTakesOnlyAReplyWithTheReadVerb) {
    scripted_board b;
    b.link.set_tag(7);
    // noun, verb, addr_7bit, cc, data16, pec, status, timestamp, tag
    b.replies = {{10, 1, 0x68, 0x1A, 0x11, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
                 {10, 0, 0x68, 0x1A, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}};
    EXPECT_EQ(b.link.write_word(chip, 0x1A, 0x1234), 0x1234);
}

// Status 2 in the ARA reply throws PEC_error. The message gives the PEC byte and the time
// 0x00000100 built from bytes 6..9, high byte first.
TEST(SMBusClient, FailedAlertResponsesNameTheReply) {
    auto port = std::make_shared<testing::fake_port>();
    SMBus_Tramlet_interface link(port, {.src_id = 0x8001});
    bytes payload;
    port->on_write = [&](const bytes&) {
        port->feed(packet(0x20, 0x8001, std::nullopt, payload, std::nullopt).to_byte_array());
    };
    link.set_tag(0x11);
    // noun, verb, responding_addr7, active, status, pec, timestamp, tag
    payload = {9, 0, 0x68, 1, 2, 0xAB, 0, 0, 1, 0, 0, 0, 0, 0x11};
    try {
        link.alert_response();
        FAIL();
    } catch (const PEC_error& e) {
        EXPECT_STREQ(e.what(),
                     "Reply ID 0x00000011: ARA failed PEC. Got PEC == 0xab at time  0x00000100");
    }
    // noun, verb, responding_addr7, active, got_addr7, timestamp, tag
    payload = {8, 0, 0x68, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0x12};
    try {
        link.alert_response(false);
        FAIL();
    } catch (const SMBus_Exception& e) {
        EXPECT_STREQ(e.kind(), "SMBus_Exception");
        EXPECT_STREQ(e.what(),
                     "Unexpected got_addr7 value of 2 in reply to ARA read command ID 0x00000012");
    }
}

}  // namespace
}  // namespace tarvic
