#pragma once
// The Tramlet packet: start marker "QV", source id, destination id, payload length, payload and
// a CRC-16, all multi-byte fields big-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/structtuple.h"

namespace tarvic {

class packet {
  public:
    static constexpr std::uint8_t START_OF_PACKET_HIGH_BYTE = 0x51;  // "Q"
    static constexpr std::uint8_t START_OF_PACKET_LOW_BYTE = 0x56;   // "V"
    static constexpr std::uint16_t START_OF_PACKET = 0x5156;
    static constexpr std::array<std::uint8_t, 2> START_OF_PACKET_BYTEARRAY{0x51, 0x56};
    static constexpr std::size_t START_OF_PACKET_SIZE = 2;
    static constexpr std::size_t SRC_ID_SIZE = 2;
    static constexpr std::size_t DEST_ID_SIZE = 2;
    static constexpr std::size_t LENGTH_SIZE = 2;
    static constexpr std::size_t HEADER_SIZE = 8;
    static constexpr std::size_t CRC_SIZE = 2;

    // Ids must be 0 to 65535 (assertion_failure otherwise). An empty length or CRC is computed
    // when the packet is framed; given values are sent unchanged, even when they are wrong.
    packet(std::int64_t src_id, std::int64_t dest_id, std::optional<std::int64_t> length,
           byte_string data, std::optional<std::int64_t> crc);

    std::uint16_t src_id() const { return src_id_; }
    std::uint16_t dest_id() const { return dest_id_; }
    std::optional<std::uint16_t> length() const { return length_; }
    const byte_string& data() const { return data_; }
    std::optional<std::uint16_t> crc() const { return crc_; }

    // CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
    static std::uint16_t crc16(std::span<const std::uint8_t> bytes);

    // The frame: marker, ids, length, payload, then the CRC high byte first.
    byte_string to_byte_array() const;
    std::string to_string() const;
    bool operator==(const packet&) const = default;

  private:
    std::uint16_t src_id_;
    std::uint16_t dest_id_;
    std::optional<std::uint16_t> length_;
    byte_string data_;
    std::optional<std::uint16_t> crc_;
};

}  // namespace tarvic
