#include "link/tramlet_serial_interface.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>

#include "fake_port.h"
#include "link/link_errors.h"

namespace tarvic {
namespace {

using testing::board;
using testing::bytes;
using testing::console_capture;
using testing::fake_port;
using testing::frame;
using testing::us;

bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct transport_fixture : ::testing::Test {
    fake_port port;
    bytes junk;
    Tramlet_serial_interface intf{
        port, 65536, [this](const bytes& b) { junk.insert(junk.end(), b.begin(), b.end()); }};
    std::optional<packet> receive() { return intf.recv_packet(us, port_duration(0.05), board); }
};

TEST_F(transport_fixture, GarbageBeforeAReplyIsDumped) {
    port.feed(bytes{1, 2, 0x51, 3} + frame(board, us, {7, 8}));
    auto p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), (bytes{7, 8}));
    EXPECT_EQ(p->length(), 2);
    EXPECT_EQ(junk, (bytes{1, 2, 0x51, 3}));
}

TEST_F(transport_fixture, DamagedPacketIsSkippedForTheNextValidOne) {
    auto bad = frame(board, us, {1});
    bad.back() ^= 0xFF;
    port.feed(bad + frame(board, us, {2}));
    auto p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), (bytes{2}));
    EXPECT_EQ(junk, bad);
}

TEST_F(transport_fixture, LoneMarkerByteWaitsForItsPartner) {
    port.feed({9, 9, 0x51});
    intf.fifo().peek(3);
    EXPECT_EQ(intf.advance_fifo_to_SOP(), 2u);
    EXPECT_EQ(intf.fifo().size(), 1u);
    auto rest = frame(board, us, {5});
    port.feed(bytes(rest.begin() + 1, rest.end()));
    auto p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), (bytes{5}));
}

TEST_F(transport_fixture, ForeignPacketIsReportedAndReturned) {
    console_capture out;
    port.feed(frame(0x33, 0x1234, {1}));
    auto p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->dest_id(), 0x1234);
    EXPECT_TRUE(out.has("TODO: Implement dispatch table for non-matching packets."));
    EXPECT_TRUE(out.has("      Want dest_id 8000, got 1234"));
    EXPECT_TRUE(out.has("      Want src_id 0020, got 0033"));
    EXPECT_EQ(out.count(std::string(78, '*')), 2);
}

TEST_F(transport_fixture, ReplyStillArrivingSurvivesATimedOutReceive) {
    auto reply = frame(board, us, {1, 2, 3});
    port.feed(bytes(reply.begin(), reply.begin() + 5));
    EXPECT_FALSE(receive());
    EXPECT_TRUE(junk.empty());
    port.feed(bytes(reply.begin() + 5, reply.end()));
    auto p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), (bytes{1, 2, 3}));
}

TEST_F(transport_fixture, StalledHeadIsDroppedWhenNothingMoreArrives) {
    bytes dead{0x51, 0x56, 0, 0x20, 0x80, 0, 0, 9, 1};
    port.feed(dead);
    EXPECT_FALSE(receive());  // bytes came in: might still be arriving
    EXPECT_FALSE(receive());  // nothing came: dropped
    EXPECT_EQ(junk, dead);
    port.feed(frame(board, us, {4}));
    ASSERT_TRUE(receive());
}

// A false header before a reply costs the read in which the reply arrives and one read more,
// whether the reply came with it or in chunks after it.
TEST_F(transport_fixture, GarbageHeaderDoesNotHideACompletePacketBehindIt) {
    const bytes fake_header{0x51, 0x56, 0, 0x20, 0x80, 0, 0x70, 0};  // claims 28672 payload bytes
    const bytes reply = frame(board, us, {6, 7, 8});
    for (const bool trickling : {false, true}) {
        SCOPED_TRACE(trickling ? "the reply trickles in after the header" : "all at once");
        port.incoming.clear();
        junk.clear();
        port.feed(fake_header);
        if (trickling) {
            port.arrive_later(bytes(reply.begin(), reply.begin() + 5));
            port.arrive_later(bytes(reply.begin() + 5, reply.end()));
        } else {
            port.feed(reply);
        }
        auto p = receive();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->data(), (bytes{6, 7, 8}));
        EXPECT_EQ(junk, fake_header);
    }
}

// A packet's payload may hold whole frames with good CRCs. None of them is taken for a packet
// while the packet's bytes keep coming, wherever it lies in the payload and however the bytes
// are cut on their way.
TEST(PacketHoldingFrames, ComesOutWholeWhereverTheFramesLieAndHoweverItArrives) {
    const bytes inner = frame(board, us, {0xAA, 0xBB});
    struct shape {
        const char* name;
        bytes frames;
    };
    const shape shapes[] = {{"one frame", inner}, {"two frames", inner + inner}};
    const bytes after = frame(board, us, {9});
    for (const shape& held : shapes) {
        for (std::size_t at = 0; at <= 12; ++at) {
            bytes payload(12, 0xC7);
            payload.insert(payload.begin() + static_cast<std::ptrdiff_t>(at), held.frames.begin(),
                           held.frames.end());
            const bytes stream = frame(board, us, payload) + after;
            for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
                SCOPED_TRACE(std::string(held.name) + " at payload byte " + std::to_string(at) +
                             ", chunks of " + std::to_string(chunk));
                fake_port port;
                for (std::size_t from = 0; from < stream.size(); from += chunk) {
                    const auto to = std::min(from + chunk, stream.size());
                    port.arrive_later(bytes(stream.begin() + static_cast<std::ptrdiff_t>(from),
                                            stream.begin() + static_cast<std::ptrdiff_t>(to)));
                }
                Tramlet_serial_interface intf(port);
                std::vector<bytes> received;
                for (std::size_t i = 0; i < stream.size() && received.size() < 2; ++i) {
                    // The fake port never waits: the long time-out only keeps a busy machine
                    // from cutting a receive's tries short.
                    if (auto p = intf.recv_packet(us, port_duration(1.0), board))
                        received.push_back(p->data());
                }
                ASSERT_EQ(received, (std::vector<bytes>{payload, {9}}));
            }
        }
    }
}

TEST_F(transport_fixture, WholePacketSurvivesReceivesThatRanOutOfTriesOnGarbage) {
    bytes fake_markers;
    for (int i = 0; i < 16; ++i)  // each receive try drops one of them
        fake_markers.insert(fake_markers.end(), {0x51, 0x56});
    port.feed(fake_markers + frame(board, us, {3}));
    std::optional<packet> p;
    for (int i = 0; i < 3 && !p; ++i)
        p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), (bytes{3}));
    EXPECT_EQ(junk, fake_markers);
}

TEST_F(transport_fixture, PacketHeadBehindGarbageGetsItsRestBeforeItIsCalledStale) {
    bytes fake_markers;
    for (int i = 0; i < 16; ++i)  // claim more than the window: one receive try drops each
        fake_markers.insert(fake_markers.end(), {0x51, 0x56, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    auto reply = frame(board, us, {5});
    port.feed(fake_markers + bytes(reply.begin(), reply.begin() + 5));
    port.arrive_later(bytes(reply.begin() + 5, reply.end()));
    std::optional<packet> p;
    for (int i = 0; i < 3 && !p; ++i)  // the second spends all its tries on garbage in the window
        p = receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), (bytes{5}));
    EXPECT_EQ(junk, fake_markers);
}

TEST_F(transport_fixture, MarkersAtEveryPositionDoNotStretchAReceive) {
    // The head claims nearly a whole window; behind it every second byte begins a marker whose
    // claimed packet fits the window.
    const bytes head{0x51, 0x56, 0, 0x20, 0x80, 0, 0xFF, 0xF0};
    bytes window = head;
    while (window.size() < 65000)
        window.insert(window.end(), {0x51, 0x56});
    port.feed(window);
    // The work of a receive, in this thread's CPU time: a loaded machine stretches the wall
    // clock, not the work.
    const auto cpu_time = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    for (int i = 0; i < 2; ++i) {
        auto start = cpu_time();
        EXPECT_FALSE(receive());
        // A guard against a receive of 50 ms that works for seconds, generous for slow machines.
        EXPECT_LT(cpu_time() - start, std::chrono::milliseconds(500));
    }
    // Nothing arrived during the second receive: the head that never completes is gone.
    ASSERT_GE(junk.size(), head.size());
    EXPECT_EQ(bytes(junk.begin(), junk.begin() + 8), head);
}

TEST_F(transport_fixture, WriteTimeoutIsSetOnlyWhenItChanges) {
    EXPECT_TRUE(intf.send_packet(us, board, bytes{1}));
    EXPECT_TRUE(intf.send_packet(us, board, bytes{2}));
    EXPECT_EQ(port.write_timeout_sets, 1);
    EXPECT_EQ(port.timeouts.write, port_duration(0.25));
    EXPECT_EQ(port.writes[1], frame(us, board, {2}));
    port.accept_writes = false;
    EXPECT_FALSE(intf.send_packet(us, board, bytes{3}));
}

struct ask_fixture : transport_fixture {
    structtuple_class_ptr reply_type =
        make_structtuple_class("reply", ">", {{"noun", "B"}, {"tag", "B"}, {"word", "H"}});
    Tramlet_serial_interface::ask_options options{
        {port_duration(0.05), port_duration(0.05)}, port_duration(0.005), 3};
    std::optional<structtuple> ask(int tag) {
        return intf.ask(us, board, bytes{0xAA}, *reply_type, {1, tag}, options);
    }
};

TEST_F(ask_fixture, StrayPacketsAreDroppedUntilTheReplyComes) {
    console_capture out;
    port.on_write = [this](const bytes&) {
        port.feed(frame(board, us, {1, 6, 0, 0}));  // an older tag
        port.feed(frame(board, us, {1}));           // too short for the record
        port.feed(frame(board, us, {1, 7, 0x12, 0x34}));
    };
    auto r = ask(7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->integer("word"), 0x1234);
    EXPECT_EQ(port.write_calls, 1);
    EXPECT_EQ(out.count("ask() got a valid Tramlet packet but not the expected one"), 2);
    EXPECT_TRUE(out.has("  reply(noun=1, tag=6, word=0) didn't match template (1, 7)"));
    EXPECT_TRUE(out.has("  Dropping packet and retrying recv_packet()"));
}

TEST_F(ask_fixture, UnansweredRequestIsSentOncePerSlot) {
    EXPECT_FALSE(ask(7));
    EXPECT_EQ(port.write_calls, 2);
}

TEST_F(ask_fixture, ReplyToALaterSendIsTaken) {
    port.on_write = [this](const bytes&) {
        if (port.write_calls == 2)
            port.feed(frame(board, us, {1, 7, 0, 5}));
    };
    auto r = ask(7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->integer("word"), 5);
}

TEST_F(ask_fixture, RefusedSendPausesAndReportsOncePerSlot) {
    console_capture out;
    port.accept_writes = false;
    EXPECT_FALSE(ask(7));
    EXPECT_EQ(out.count("ask(): send_packet() failed"), 1);
    EXPECT_EQ(out.count("ask() failed to send_packet(), giving up"), 1);
    EXPECT_GE(port.write_calls, 1);
    EXPECT_LE(port.write_calls, 7);  // 50 ms with a pause between tries, not a busy loop
}

TEST_F(transport_fixture, BadArgumentsAreRefused) {
    EXPECT_THROW(intf.recv_packet(70000, port_duration(0.1)), assertion_failure);
    EXPECT_THROW(intf.recv_packet(us, port_duration(-1)), assertion_failure);
    EXPECT_THROW(intf.send_packet(us, board, bytes{}, port_duration(-1)), assertion_failure);
}

}  // namespace
}  // namespace tarvic
