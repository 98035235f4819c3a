/*
 * Builds SMBus request payloads as byte vectors, wraps them in frames, and checks and strips reply
 * frames, so tests can talk to a simulated board or a port in wire form. Every multi-byte field is
 * written and read big-endian. A frame is two marker bytes, then source, destination and payload
 * length, then the payload, then a CRC over everything before it. ask_board chains frame, the
 * board's receive, drain and unframe into one exchange, and expect_reply_no_sooner_than checks
 * when a reply arrives through a port.
 */
#include "board_exchange.h"

#include <gtest/gtest.h>

namespace tarvic::sim::testing {
namespace {

void put16(bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

void put32(bytes& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}

// CRC-16/MODBUS written out again here, so that a slip in the board's copy shows.
std::uint16_t crc16(const std::uint8_t* p, std::size_t n) {
    // Starts from 0xFFFF and takes each byte low bit first, shifting right and folding in 0xA001
    // whenever a 1 bit drops out.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

}  // namespace

std::uint16_t u16_at(const bytes& b, std::size_t offset) {
    // Uses at(), so an offset past the end throws std::out_of_range instead of reading out of
    // bounds; the first byte is the high one.
    return static_cast<std::uint16_t>((b.at(offset) << 8) | b.at(offset + 1));
}

std::uint32_t u32_at(const bytes& b, std::size_t offset) {
    return (static_cast<std::uint32_t>(u16_at(b, offset)) << 16) | u16_at(b, offset + 2);
}

bytes read_word_pec(std::uint8_t cc, std::uint32_t tag, std::uint8_t addr) {
    bytes b{10, 0, addr, cc};
    put32(b, tag);
    return b;
}

bytes write_word_pec(std::uint8_t cc, std::uint16_t data, std::uint32_t tag,
                     std::uint16_t pec_opt) {
    bytes b{10, 1, 0x68, cc};
    put16(b, data);
    put16(b, pec_opt);
    put32(b, tag);
    return b;
}

bytes read_word(std::uint8_t cc, std::uint32_t tag) {
    bytes b{13, 0, 0x68, cc};
    put32(b, tag);
    return b;
}

bytes write_word(std::uint8_t cc, std::uint16_t data, std::uint32_t tag) {
    bytes b{13, 1, 0x68, cc};
    put16(b, data);
    put32(b, tag);
    return b;
}

bytes bitmap_of(std::initializer_list<std::uint8_t> codes) {
    // One bit per possible command code: 32 bytes hold 256 bits, and code 0x43 (67) sets bit 3 of
    // byte 8; a repeated code sets the same bit again.
    bytes map(32, 0);
    for (auto c : codes)
        map[c / 8] |= static_cast<std::uint8_t>(1U << (c % 8));
    return map;
}

bytes read_list(std::uint8_t noun, std::initializer_list<std::uint8_t> codes, std::uint32_t tag) {
    bytes b{noun, 0, 0x68};
    put32(b, tag);
    auto map = bitmap_of(codes);
    b.insert(b.end(), map.begin(), map.end());
    return b;
}

bytes tagged(std::uint8_t noun, std::uint32_t tag) {
    bytes b{noun, 0};
    put32(b, tag);
    return b;
}

bytes frame(const bytes& payload, std::uint16_t src, std::uint16_t dest) {
    bytes b{0x51, 0x56};
    put16(b, src);
    put16(b, dest);
    // The length field counts only the payload, so a frame is always the payload plus 10 bytes; an
    // 8-byte read_word_pec payload makes an 18-byte frame.
    put16(b, static_cast<std::uint16_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    put16(b, crc16(b.data(), b.size()));
    return b;
}

std::optional<bytes> unframe(const bytes& wire, std::uint16_t dest) {
    if (wire.size() < 10 || wire[0] != 0x51 || wire[1] != 0x56)
        return std::nullopt;
    std::size_t length = u16_at(wire, 6);
    // Source 32 is the address frame sends to by default, so only replies coming from the board
    // pass, and only those addressed to `dest`.
    if (wire.size() != length + 10 || u16_at(wire, 2) != 32 || u16_at(wire, 4) != dest)
        return std::nullopt;
    if (crc16(wire.data(), wire.size() - 2) != u16_at(wire, wire.size() - 2))
        return std::nullopt;
    return bytes(wire.begin() + 8, wire.end() - 2);
}

bytes drain(simulated_board& board) {
    auto out = board.read_output(1 << 16, std::chrono::steady_clock::now(), board.generation());
    return out.value_or(bytes{});
}

std::optional<bytes> ask_board(simulated_board& board, const bytes& request) {
    board.receive(frame(request));
    return unframe(drain(board));
}

void expect_reply_no_sooner_than(serial_port& port, std::chrono::milliseconds delay) {
    using clock = std::chrono::steady_clock;
    // A 16-byte reply payload plus 10 bytes of framing.
    const std::size_t reply_size = 26;  // a Read Word with PEC, framed
    const auto sent = clock::now();
    port.write(frame(read_word_pec(0x3A, 1)));
    auto reply = port.read(reply_size);
    const auto waiting = port.bytes_waiting();
    if (clock::now() - sent < delay) {
        EXPECT_TRUE(reply.empty());
        EXPECT_EQ(waiting, 0U);
    }
    port.set_read_timeout(port_duration(2.0));
    auto rest = port.read(reply_size - reply.size());
    reply.insert(reply.end(), rest.begin(), rest.end());
    EXPECT_GE(clock::now() - sent, delay);
    EXPECT_TRUE(unframe(reply));
    EXPECT_EQ(port.bytes_waiting(), 0U);
}

}  // namespace tarvic::sim::testing
