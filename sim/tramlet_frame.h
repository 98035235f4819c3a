#pragma once
// Tramlet packet framing as the board's firmware speaks it: "QV", source id, destination id,
// payload length (all big-endian), payload, then a CRC-16/MODBUS of everything before it, sent
// high byte first. Also the SMBus PEC (CRC-8) that the firmware computes for the bus.

#include <cstdint>
#include <span>
#include <vector>

namespace tarvic::sim {

inline constexpr std::uint8_t start_high = 0x51;  // "Q"
inline constexpr std::uint8_t start_low = 0x56;   // "V"
inline constexpr std::size_t header_size = 8;
inline constexpr std::size_t crc_size = 2;

struct tramlet_packet {
    std::uint16_t src_id = 0;
    std::uint16_t dest_id = 0;
    std::vector<std::uint8_t> payload;
};

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
std::uint16_t crc16_modbus(std::span<const std::uint8_t> bytes);

// CRC-8/SMBUS: polynomial 0x07, initial value 0, no reflection, no final XOR.
std::uint8_t smbus_pec(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> encode_frame(const tramlet_packet& packet);

// Big-endian byte building and reading for the records inside the payloads.
class byte_writer {
  public:
    byte_writer& u8(std::uint8_t v);
    byte_writer& u16(std::uint16_t v);
    byte_writer& u32(std::uint32_t v);
    byte_writer& bytes(std::span<const std::uint8_t> v);
    std::vector<std::uint8_t> take() { return std::move(out_); }

  private:
    std::vector<std::uint8_t> out_;
};

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace tarvic::sim
