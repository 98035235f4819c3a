/*
 * Builds Tramlet frames and the big-endian records inside them, and computes the two checksums.
 * encode_frame lays out the header and payload with byte_writer and then appends crc16_modbus of
 * everything written so far, while smbus_pec supplies the PEC bytes that the SMBus module puts on
 * the bus.
 */
#include "sim/tramlet_frame.h"

namespace tarvic::sim {

std::uint16_t crc16_modbus(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1U) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

std::uint8_t smbus_pec(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80U) ? static_cast<std::uint8_t>((crc << 1) ^ 0x07) : crc << 1;
    }
    return crc;
}

std::vector<std::uint8_t> encode_frame(const tramlet_packet& packet) {
    byte_writer w;
    w.u8(start_high)
        .u8(start_low)
        .u16(packet.src_id)
        .u16(packet.dest_id)
        .u16(static_cast<std::uint16_t>(packet.payload.size()))
        .bytes(packet.payload);
    auto frame = w.take();
    // The CRC is taken after the header and payload are written, so it covers the start bytes too;
    // a frame with an empty payload is 10 bytes.
    auto crc = crc16_modbus(frame);
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

byte_writer& byte_writer::u8(std::uint8_t v) {
    out_.push_back(v);
    return *this;
}

byte_writer& byte_writer::u16(std::uint16_t v) {
    return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v & 0xFF));
}

byte_writer& byte_writer::u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v & 0xFFFF));
}

byte_writer& byte_writer::bytes(std::span<const std::uint8_t> v) {
    out_.insert(out_.end(), v.begin(), v.end());
    return *this;
}

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // There is no bounds check: the caller must make sure that offset + 1 (offset + 3 for
    // read_u32) lies inside the span. The SMBus module ensures this through its request size
    // table.
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (static_cast<std::uint32_t>(read_u16(bytes, offset)) << 16) |
           read_u16(bytes, offset + 2);
}

}  // namespace tarvic::sim
