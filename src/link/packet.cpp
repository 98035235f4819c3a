/*
 * Builds Tramlet packets and frames them as bytes. The constructor checks that every id, and the
 * length and CRC when given, fits 16 bits. to_byte_array writes each field high byte first through
 * put16 and fills in the payload length and the CRC when they were left empty. crc16 handles one
 * byte per lookup in a table built at compile time. to_string prints the fields for messages and
 * gets a missing CRC by framing the packet.
 */
#include "link/packet.h"

#include <array>

#include "link/link_errors.h"
#include "link/link_text.h"

namespace tarvic {
namespace {

constexpr std::array<std::uint16_t, 256> make_crc_table() {
    std::array<std::uint16_t, 256> table{};
    // Entry n is byte n run through eight single-bit steps of the reflected polynomial, so crc16
    // can handle one whole byte per lookup.
    for (unsigned n = 0; n < 256; ++n) {
        std::uint16_t crc = static_cast<std::uint16_t>(n);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        table[n] = crc;
    }
    return table;
}

constexpr auto crc_table = make_crc_table();

// Out-of-range values are refused with the caller's text instead of being truncated; 0x10000 would
// otherwise become 0.
std::uint16_t id16(std::int64_t value, const char* text) {
    if (value < 0 || value > 0xFFFF)
        throw assertion_failure(text);
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> optional16(std::optional<std::int64_t> value, const char* text) {
    if (!value)
        return std::nullopt;
    return id16(*value, text);
}

// High byte first: 0x5156 becomes 0x51, 0x56.
void put16(byte_string& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

}  // namespace

packet::packet(std::int64_t src_id, std::int64_t dest_id, std::optional<std::int64_t> length,
               byte_string data, std::optional<std::int64_t> crc)
    : src_id_(id16(src_id, "src_id must be a 16-bit integer.")),
      dest_id_(id16(dest_id, "dest_id must be a 16-bit integer.")),
      length_(optional16(length, "length must be empty or a 16-bit integer.")),
      data_(std::move(data)),
      crc_(optional16(crc, "crc must be empty or a 16-bit integer.")) {
    // The frame's length field has 16 bits: a longer payload would be framed with a wrong length.
    if (data_.size() > 0xFFFF)
        throw assertion_failure("data must be at most 65535 bytes.");
}

std::uint16_t packet::crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ crc_table[(crc ^ b) & 0xFF]);
    return crc;
}

byte_string packet::to_byte_array() const {
    byte_string out;
    // The frame is the 8-byte header, the payload and the 2-byte CRC.
    out.reserve(HEADER_SIZE + data_.size() + CRC_SIZE);
    put16(out, START_OF_PACKET);
    put16(out, src_id_);
    put16(out, dest_id_);
    // A given length is sent even when it differs from the payload size.
    put16(out, length_.value_or(static_cast<std::uint16_t>(data_.size())));
    out.insert(out.end(), data_.begin(), data_.end());
    // The CRC covers every byte written so far, start marker and header included.
    put16(out, crc_.value_or(crc16(out)));
    return out;
}

std::string packet::to_string() const {
    // Without a stored CRC the packet is framed and the last two bytes are read back, so the
    // printed CRC is the one that would be sent.
    auto crc = crc_ ? *crc_ : [this] {
        auto frame = to_byte_array();
        return static_cast<std::uint16_t>((frame[frame.size() - 2] << 8) | frame.back());
    }();
    return "packet(src_id=0x" + link_text::hex(src_id_, 4) + ", dest_id=0x" +
           link_text::hex(dest_id_, 4) + ", length=0x" + link_text::hex(data_.size(), 4) +
           ", data=" + tarvic::to_string(field_value(data_)) + ", crc=0x" + link_text::hex(crc, 4) +
           ")";
}

}  // namespace tarvic
