// The receive path against hostile bytes: random streams that mix valid frames, truncated
// frames, bad CRCs, huge lengths, stray markers and foreign ids. Every call must come back with a
// result or one of the link's own errors, the window stays within its capacity, and a valid
// reply buried in the garbage is still found.

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "core/console.h"
#include "fake_port.h"
#include "link/evb7315_connect.h"
#include "link/link_errors.h"
#include "link/smbus_records.h"
#include "link/smbus_tramlet_interface.h"
#include "link/tramlet_serial_interface.h"

namespace tarvic {
namespace {

using testing::board;
using testing::bytes;
using testing::fake_port;
using testing::frame;
using testing::us;

constexpr auto hang_guard = std::chrono::seconds(10);

void append(bytes& to, const bytes& b) {
    to.insert(to.end(), b.begin(), b.end());
}

// Chunks of a hostile stream, drawn from a fixed seed.
struct hostile_stream {
    std::mt19937 rng;

    explicit hostile_stream(unsigned seed) : rng(seed) {}

    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }
    bytes random_bytes(std::size_t n) {
        bytes b(n);
        for (auto& x : b)
            x = byte();
        return b;
    }
    std::int64_t id() {
        return below(4) == 0 ? static_cast<std::int64_t>(below(65536)) : (below(2) ? us : board);
    }

    bytes chunk() {
        switch (below(9)) {
            case 0:
                return random_bytes(1 + below(40));
            case 1:
                return frame(board, us, random_bytes(below(24)));
            case 2:
                return frame(id(), id(), random_bytes(below(24)));
            case 3: {
                auto f = frame(id(), id(), random_bytes(below(24)));
                f.resize(below(f.size()));
                return f;
            }
            case 4: {
                auto f = frame(board, us, random_bytes(below(24)));
                f[below(f.size())] ^= static_cast<std::uint8_t>(1 + below(255));
                return f;
            }
            case 5: {  // a header whose length can never be filled
                bytes h{0x51,  0x56, 0, 0x20, 0x80, 0, static_cast<std::uint8_t>(0x80 | byte()),
                        byte()};
                append(h, random_bytes(below(16)));
                return h;
            }
            case 6: {
                bytes h{0x51, 0x56};
                append(h, random_bytes(below(10)));
                return h;
            }
            case 7:
                return bytes(1 + below(12), 0x51);
            default: {
                bytes run;
                for (std::size_t i = below(8); i > 0; --i)
                    append(run, {0x51, 0x56});
                return run;
            }
        }
    }

    bytes chunks(std::size_t max_count) {
        bytes out;
        for (std::size_t i = below(max_count + 1); i > 0; --i)
            append(out, chunk());
        return out;
    }
};

// The runs print thousands of lines about stray packets; the tests read none of them.
struct quiet_console {
    quiet_console() { console::set_copy_to_stderr(false); }
    ~quiet_console() { console::set_copy_to_stderr(true); }
};

// How the calls of a run ended, so that a run can show that it reached both outcomes.
struct outcomes {
    int returned = 0;
    int raised = 0;
};

// Runs one call of the link and fails the test for anything but a result or a link error.
template <typename Call>
void survives(Call call, const std::string& context, outcomes& seen) {
    auto start = std::chrono::steady_clock::now();
    try {
        call();
        ++seen.returned;
    } catch (const error&) {
        ++seen.raised;  // one of the link's own kinds
    } catch (const std::exception& e) {
        ADD_FAILURE() << context << ": foreign exception " << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, hang_guard) << context;
}

TEST(HostileBytes, ReceiverFindsTheReplyInRandomGarbage) {
    const bytes needle{0xEE, 0x01, 0x02, 0x03, 0xEE};
    quiet_console quiet;
    outcomes seen;
    for (unsigned seed = 0; seed < 3000; ++seed) {
        hostile_stream s(seed);
        const std::size_t fifo_sizes[] = {16, 64, 65536};
        auto fifo_size = fifo_sizes[s.below(3)];
        fake_port port;
        Tramlet_serial_interface intf(port, fifo_size, {}, s.below(8) == 0);
        bytes stream = s.chunks(8);
        append(stream, frame(board, us, needle));
        append(stream, s.chunks(4));
        // Half of the streams trickle in, a chunk per read, as a reply still arriving would.
        std::size_t chunks = 0;
        for (std::size_t at = 0; at < stream.size(); ++chunks) {
            auto n = s.below(2) ? stream.size() : 1 + s.below(24);
            auto end =
                stream.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, stream.size()));
            port.arrive_later(bytes(stream.begin() + static_cast<std::ptrdiff_t>(at), end));
            at = static_cast<std::size_t>(end - stream.begin());
        }
        bool found = false;
        for (std::size_t calls = 0; calls < stream.size() + chunks + 8 && !found; ++calls) {
            survives(
                [&] {
                    // The fake port never waits: a long time-out only keeps a busy machine
                    // from cutting a receive's tries short.
                    auto p = intf.recv_packet(us, port_duration(1.0), board);
                    found = p && p->data() == needle && p->src_id() == board && p->dest_id() == us;
                },
                "seed " + std::to_string(seed), seen);
            ASSERT_LE(intf.fifo().size(), fifo_size);
        }
        EXPECT_TRUE(found) << "seed " << seed;
    }
    EXPECT_EQ(seen.raised, 0);
}

TEST(HostileBytes, AskReturnsOrRaisesALinkError) {
    auto reply_type =
        make_structtuple_class("reply", ">", {{"noun", "B"}, {"tag", "B"}, {"word", "H"}});
    Tramlet_serial_interface::ask_options options{
        {port_duration(0.02), port_duration(0.02)}, port_duration(0.005), 3};
    quiet_console quiet;
    outcomes seen;
    int replies = 0;
    for (unsigned seed = 0; seed < 1000; ++seed) {
        hostile_stream s(seed);
        fake_port port;
        Tramlet_serial_interface intf(port);
        port.on_write = [&](const bytes&) {
            auto stream = s.chunks(6);
            if (s.below(2))
                append(stream, frame(board, us, {1, 7, 0x12, 0x34}));
            port.feed(stream);
        };
        survives(
            [&] {
                auto r = intf.ask(us, board, bytes{0xAA}, *reply_type, {1, 7}, options);
                if (r) {
                    EXPECT_EQ(r->integer("tag"), 7);
                    ++replies;
                }
            },
            "seed " + std::to_string(seed), seen);
    }
    EXPECT_EQ(seen.raised, 0);  // the transport reports a missing reply as an empty result
    EXPECT_GT(replies, 0);
    EXPECT_LT(replies, seen.returned);
}

// A reply to the request just written: the request's noun, address, code and tag, random
// values elsewhere, and now and then cut short or lengthened.
bytes reply_to(const bytes& request_frame, const structtuple_class& type, hostile_stream& s) {
    bytes request(request_frame.begin() + packet::HEADER_SIZE,
                  request_frame.end() - packet::CRC_SIZE);
    bytes payload = s.random_bytes(type.fmt_length() + (s.below(3) == 0 ? s.below(80) : 0));
    payload[0] = request[0];
    payload[1] = s.below(4) ? 0 : s.byte();  // verb READ, or not
    if (s.below(8) > 0)
        payload[4 % payload.size()] =
            static_cast<std::uint8_t>(s.below(5));  // a status that may be OK
    // The tag closes both records.
    std::copy(request.end() - 4, request.end(), payload.begin() + type.fmt_length() - 4);
    if (type.fmt_length() > 8) {
        payload[2] = request[2];
        payload[3] = request[3];
    }
    if (s.below(6) == 0)
        payload.resize(s.below(payload.size()));
    return frame(board, us, payload);
}

TEST(HostileBytes, SMBusClientReturnsOrRaisesALinkError) {
    quiet_console quiet;
    outcomes seen;
    for (unsigned seed = 0; seed < 600; ++seed) {
        hostile_stream s(seed);
        auto port = std::make_shared<fake_port>();
        smbus_options o;
        o.src_id = us;
        o.dest_id = board;
        SMBus_Tramlet_interface link(port, o);
        const structtuple_class* reply_type = nullptr;
        port->on_write = [&](const bytes& written) {
            auto stream = s.chunks(4);
            if (s.below(3))
                append(stream, reply_to(written, *reply_type, s));
            append(stream, s.chunks(2));
            port->feed(stream);
        };
        auto op = s.below(7);
        bool pec = s.below(2);
        std::vector<int> codes;
        for (std::size_t i = s.below(20); i > 0; --i)
            codes.push_back(static_cast<int>(s.below(256)));
        survives(
            [&] {
                switch (op) {
                    case 0:
                        reply_type = pec ? &read_word_pec_v2_response() : &read_word_v2_response();
                        link.read_word(0x68, 0x1A, pec);
                        break;
                    case 1:
                        reply_type = pec ? &read_word_pec_v2_response() : &read_word_v2_response();
                        link.write_word(0x68, 0x1A, 0x1234, pec);
                        break;
                    case 2:
                        reply_type =
                            pec ? &read_word_list_pec_v2_response() : &read_word_list_response();
                        link.read_word_list(0x68, codes, pec);
                        break;
                    case 3:
                        reply_type = pec ? &read_ara_pec_response() : &read_ara_response();
                        link.alert_response(pec);
                        break;
                    case 4:
                        reply_type = &read_smbalert_response();
                        link.read_smbalert();
                        break;
                    case 5:
                        reply_type = &read_byte_v2_response();
                        link.write_byte(0x68, 0x1A, 0x12, false);
                        break;
                    default:
                        reply_type = &send_byte_response();
                        link.send_byte(0x68, 0x12, false);
                        break;
                }
            },
            "seed " + std::to_string(seed) + " op " + std::to_string(op), seen);
    }
    EXPECT_GT(seen.returned, 0);
    EXPECT_GT(seen.raised, 0);
}

// A port system with one board port whose identity answers are random text.
class answering_ports : public port_system {
  public:
    explicit answering_ports(hostile_stream& s) : s_(s) {}
    std::vector<port_info> list_ports() override { return {{"fake0", evb7315::VID, evb7315::PID}}; }
    std::unique_ptr<serial_port> open(const std::string&, port_timeouts) override {
        auto port = std::make_unique<fake_port>();
        port->on_write = [this, p = port.get()](const bytes& query) {
            p->feed(answer(query.at(0) == 'i'));
        };
        return port;
    }

  private:
    bytes answer(bool small_i) {
        const char* good =
            small_i ? "USBSPI,x,Tramlet SMBus,KP1,2.0," : "Tarvic-KP1,1,2,3,4,5,EVB7315,";
        std::string text = good;
        bytes out(text.begin(), text.end());
        switch (s_.below(4)) {
            case 0:
                out.resize(s_.below(out.size() + 1));  // fewer fields
                break;
            case 1:  // NUL and non-ASCII bytes in the fields
                for (std::size_t i = s_.below(6); i > 0; --i)
                    out[s_.below(out.size())] =
                        s_.below(2) ? 0 : static_cast<std::uint8_t>(0x80 | s_.byte());
                break;
            case 2:
                out = s_.random_bytes(s_.below(80));
                break;
            default:
                break;
        }
        return out;
    }
    hostile_stream& s_;
};

TEST(HostileBytes, BoardFinderReadsAnyIdentityAnswer) {
    quiet_console quiet;
    outcomes seen;
    int found = 0;
    for (unsigned seed = 0; seed < 1000; ++seed) {
        hostile_stream s(seed);
        answering_ports ports(s);
        board_serial_info record;
        survives([&] { found += get_board_connection(ports, record) != nullptr; },
                 "seed " + std::to_string(seed), seen);
    }
    EXPECT_EQ(seen.raised, 0);
    EXPECT_GT(found, 0);
    EXPECT_LT(found, seen.returned);
}

}  // namespace
}  // namespace tarvic
