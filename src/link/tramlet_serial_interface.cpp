#include "link/tramlet_serial_interface.h"

#include <algorithm>
#include <thread>

#include "link/hex_dump.h"
#include "link/link_errors.h"
#include "link/link_text.h"

namespace tarvic {
namespace {

using clock = std::chrono::steady_clock;

// A send that the port refuses is tried again after this pause, not in a busy loop.
constexpr auto send_retry_pause = std::chrono::milliseconds(10);

std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void check_id(std::int64_t id, const char* what) {
    if (id < 0 || id > 0xFFFF)
        throw assertion_failure(std::string(what) + " must be a 16-bit integer.");
}

void check_timeout(port_duration t) {
    if (!(t.count() >= 0))
        throw assertion_failure("timeout must be a real number >= 0");
}

// The length of a whole packet whose header begins at `at`, or 0 when the header is incomplete.
std::size_t packet_length_at(std::span<const std::uint8_t> c, std::size_t at) {
    if (c.size() < at + packet::HEADER_SIZE)
        return 0;
    return packet::HEADER_SIZE + be16(c, at + 6) + packet::CRC_SIZE;
}

bool crc_ok(std::span<const std::uint8_t> frame) {
    auto n = frame.size();
    return packet::crc16(frame.first(n - packet::CRC_SIZE)) == be16(frame, n - packet::CRC_SIZE);
}

// True when a whole packet with a good CRC begins at `at`.
bool intact_packet_at(std::span<const std::uint8_t> c, std::size_t at) {
    if (c.size() < at + packet::HEADER_SIZE || be16(c, at) != packet::START_OF_PACKET)
        return false;
    auto total = packet_length_at(c, at);
    return at + total <= c.size() && crc_ok(c.subspan(at, total));
}

std::string payload_text(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%x", bytes[i]);
        text += (i ? " " : "") + std::string(buf);
    }
    return text;
}

}  // namespace

Tramlet_serial_interface::Tramlet_serial_interface(serial_port& raw_serial_interface,
                                                   std::size_t fifo_size, junk_bytes_dump dump,
                                                   bool debug)
    : ser_(raw_serial_interface),
      fifo_(raw_serial_interface, fifo_size, debug),
      dump_(dump ? std::move(dump) : [](const byte_string&) {}),
      debug_(debug) {}

Tramlet_serial_interface::Tramlet_serial_interface(const std::string& port_name,
                                                   std::size_t fifo_size, junk_bytes_dump dump,
                                                   bool debug)
    : own_port_(open_native_port(port_name)),
      ser_(*own_port_),
      fifo_(*own_port_, fifo_size, debug),
      dump_(dump ? std::move(dump) : [](const byte_string&) {}),
      debug_(debug) {}

bool Tramlet_serial_interface::send_packet(std::int64_t src_id, std::int64_t dest_id,
                                           std::span<const std::uint8_t> buffer,
                                           port_duration timeout) {
    check_timeout(timeout);
    if (write_timeout_cached_ != timeout) {
        ser_.set_write_timeout(timeout);
        write_timeout_cached_ = ser_.write_timeout();
    }
    auto frame = packet(src_id, dest_id, std::nullopt, byte_string(buffer.begin(), buffer.end()),
                        std::nullopt)
                     .to_byte_array();
    bool sent = ser_.write(frame) == frame.size();
    if (debug_) {
        print_to_screen(">>>>> send(buffer = " + payload_text(buffer) + ") returned " +
                        (sent ? "True" : "False"));
    }
    return sent;
}

void Tramlet_serial_interface::set_read_timeout(port_duration t) {
    if (timeout_cached_ == t)
        return;
    ser_.set_read_timeout(t);
    timeout_cached_ = ser_.read_timeout();
}

std::size_t Tramlet_serial_interface::advance_fifo_to_SOP() {
    auto at = fifo_.find(packet::START_OF_PACKET_BYTEARRAY);
    std::size_t discard = 0;
    if (at >= 0) {
        discard = static_cast<std::size_t>(at);
    } else if (fifo_.size() > 0 && fifo_[-1] == packet::START_OF_PACKET_HIGH_BYTE) {
        discard = fifo_.size() - 1;  // the last byte may begin a marker
    } else {
        discard = fifo_.size();
        fifo_.peek(discard + 1);  // pull in whatever the port has waiting
    }
    if (discard > 0)
        dump_(fifo_.read(discard));
    return discard;
}

void Tramlet_serial_interface::drop_one_byte() {
    if (fifo_.size() > 0)
        dump_(fifo_.read(1));
}

// Whether an intact packet lies complete behind the head. Garbage can put a marker at nearly
// every position, each claiming a length that fits, and checking them all would take many times a
// receive's time-out: the CRC work of one look is capped at one window's worth.
bool Tramlet_serial_interface::later_packet_is_complete() const {
    auto c = fifo_.content();
    auto crc_budget = fifo_.buffer_size();
    for (std::size_t at = 1; at + packet::HEADER_SIZE <= c.size(); ++at) {
        auto total = packet_length_at(c, at);
        if (be16(c, at) != packet::START_OF_PACKET || at + total > c.size())
            continue;
        if (total > crc_budget)
            return false;
        crc_budget -= total;
        if (crc_ok(c.subspan(at, total)))
            return true;
    }
    return false;
}

// Waits one read for the rest of the head, which claims `total` bytes; true once it is whole.
// A packet's payload may hold a whole frame with a good CRC, so a complete packet behind the head
// proves nothing while the head's bytes keep coming: the head is given up for it only when a read
// brought none, the stream gone quiet. A false header before a reply thus costs the read in which
// the reply arrives and one read more. A head that this cannot clear is still dropped once nothing
// arrives for a whole receive, or once the window holds all the bytes it claims.
bool Tramlet_serial_interface::head_completes(std::size_t total) {
    auto taken_in_before = fifo_.bytes_taken_in();
    fifo_.peek(total);
    if (fifo_.size() >= total)
        return true;
    if (fifo_.bytes_taken_in() == taken_in_before && later_packet_is_complete()) {
        drop_one_byte();
        advance_fifo_to_SOP();
    }
    return false;
}

// When a receive ends without a packet, the head of the window may be a reply still arriving:
// it is kept while bytes keep coming, and dropped only when nothing arrived for a whole receive.
// A whole packet at the head is no stale head: the receive merely ran out of tries on the garbage
// before it, and the next receive returns it. Those tries may all have gone on garbage already in
// the window without asking the port once, so the head gets one look for its missing bytes
// before it is called stale.
void Tramlet_serial_interface::drop_stale_head(std::uint64_t taken_in_before) {
    if (fifo_.size() == 0 || fifo_.bytes_taken_in() != taken_in_before ||
        intact_packet_at(fifo_.content(), 0))
        return;
    auto claimed = std::max(packet_length_at(fifo_.content(), 0), packet::HEADER_SIZE);
    fifo_.peek(std::min(claimed, fifo_.buffer_size()));
    if (fifo_.bytes_taken_in() != taken_in_before)
        return;
    drop_one_byte();
    advance_fifo_to_SOP();
}

packet Tramlet_serial_interface::consume_packet(std::size_t total) {
    auto frame = fifo_.read(total);
    std::span<const std::uint8_t> f(frame);
    return packet(be16(f, 2), be16(f, 4), static_cast<std::int64_t>(total - 10),
                  byte_string(frame.begin() + packet::HEADER_SIZE, frame.end() - packet::CRC_SIZE),
                  be16(f, total - packet::CRC_SIZE));
}

void Tramlet_serial_interface::report_foreign(const packet& p, std::int64_t dest_id,
                                              std::optional<std::int64_t> src_id) {
    const std::string stars(78, '*');
    print_to_screen(stars);
    print_to_screen("TODO: Implement dispatch table for non-matching packets.");
    print_to_screen("      Want dest_id " + link_text::hex(static_cast<std::uint64_t>(dest_id), 4) +
                    ", got " + link_text::hex(p.dest_id(), 4));
    print_to_screen(
        "      Want src_id " +
        (src_id ? link_text::hex(static_cast<std::uint64_t>(*src_id), 4) : std::string("ANY")) +
        ", got " + link_text::hex(p.src_id(), 4));
    print_to_screen(stars);
}

std::optional<packet> Tramlet_serial_interface::recv_packet(std::int64_t dest_id,
                                                            port_duration timeout,
                                                            std::optional<std::int64_t> src_id,
                                                            int receive_tries) {
    check_id(dest_id, "dest_id");
    if (src_id)
        check_id(*src_id, "src_id");
    check_timeout(timeout);
    if (receive_tries < 1)
        throw assertion_failure("receive_tries must be at least 1");
    auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(timeout);
    set_read_timeout(timeout / receive_tries);
    auto taken_in_before = fifo_.bytes_taken_in();
    for (int i = 0; i < receive_tries; ++i) {
        if (clock::now() >= deadline)
            break;
        fifo_.peek(packet::HEADER_SIZE);
        if (advance_fifo_to_SOP() > 0)
            fifo_.peek(packet::HEADER_SIZE);
        auto total = packet_length_at(fifo_.content(), 0);
        if (total == 0)
            continue;
        if (be16(fifo_.content(), 0) != packet::START_OF_PACKET || total > fifo_.buffer_size()) {
            drop_one_byte();  // not a marker, or a length that can never fit the window
            advance_fifo_to_SOP();
            continue;
        }
        if (fifo_.size() < total && !head_completes(total))
            continue;
        if (!crc_ok(fifo_.content().first(total))) {
            drop_one_byte();
            advance_fifo_to_SOP();
            continue;
        }
        auto p = consume_packet(total);
        if (p.dest_id() != dest_id || (src_id && p.src_id() != *src_id))
            report_foreign(p, dest_id, src_id);
        return p;
    }
    drop_stale_head(taken_in_before);
    return std::nullopt;
}

std::optional<clock::time_point> Tramlet_serial_interface::send_in_slot(
    std::int64_t src_id, std::int64_t dest_id, std::span<const std::uint8_t> send_bytes,
    clock::time_point slot_end) {
    // A port that refuses at once would otherwise be hammered and flood the console: pause
    // between tries and say so once per slot.
    bool reported = false;
    while (clock::now() < slot_end) {
        if (send_packet(src_id, dest_id, send_bytes))
            return clock::now();
        if (!reported)
            print_to_screen("ask(): send_packet() failed");
        reported = true;
        auto left = slot_end - clock::now();
        std::this_thread::sleep_for(std::min<clock::duration>(send_retry_pause, left));
    }
    return std::nullopt;
}

std::optional<structtuple> Tramlet_serial_interface::receive_reply(
    std::int64_t src_id, std::int64_t dest_id, const structtuple_class& parser,
    const match_template& match_values, const ask_options& options, clock::time_point slot_end) {
    for (int i = 0; i < options.receive_tries_per_send; ++i) {
        auto left = std::chrono::duration_cast<port_duration>(slot_end - clock::now());
        auto p = recv_packet(src_id, std::max(options.min_receive_timeout, left), dest_id);
        if (!p) {
            if (debug_)
                print_to_screen("ask() got nothing from recv_packet(), retrying if possible");
            continue;
        }
        try {
            return parser.from_bytes(p->data(), match_values);
        } catch (const ParseException& e) {
            // A stray packet, also one too short for the record, is not our reply.
            bool last = i + 1 == options.receive_tries_per_send;
            print_to_screen("ask() got a valid Tramlet packet but not the expected one");
            print_to_screen(std::string("  ") + e.what());
            print_to_screen(std::string("  Dropping packet") +
                            (last ? "." : " and retrying recv_packet()"));
        }
    }
    return std::nullopt;
}

std::optional<structtuple> Tramlet_serial_interface::ask(std::int64_t src_id, std::int64_t dest_id,
                                                         std::span<const std::uint8_t> send_bytes,
                                                         const structtuple_class& parser,
                                                         const match_template& match_values,
                                                         const ask_options& options) {
    for (auto t : options.retry_timeout_sequence) {
        const auto slot = std::chrono::duration_cast<clock::duration>(t);
        auto sent_at = send_in_slot(src_id, dest_id, send_bytes, clock::now() + slot);
        if (!sent_at) {
            print_to_screen("ask() failed to send_packet(), giving up");
            return std::nullopt;
        }
        // The board has the whole slot to answer, counted from the moment the request went out:
        // a send through the port wrapper may first wait seconds for a reconnect, and a receive
        // cut short by that would send the request again while the board is still answering it.
        if (auto reply =
                receive_reply(src_id, dest_id, parser, match_values, options, *sent_at + slot))
            return reply;
    }
    return std::nullopt;
}

}  // namespace tarvic
