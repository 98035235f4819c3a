#pragma once
// Test helpers: SMBus requests built from the wire tables, and one exchange with a board.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "link/serial_port.h"
#include "sim/simulated_board.h"

namespace tarvic::sim::testing {

using bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t client_id = 0x8000;

bytes read_word_pec(std::uint8_t cc, std::uint32_t tag, std::uint8_t addr = 0x68);
bytes write_word_pec(std::uint8_t cc, std::uint16_t data, std::uint32_t tag,
                     std::uint16_t pec_opt = 256);
bytes read_word(std::uint8_t cc, std::uint32_t tag);
bytes write_word(std::uint8_t cc, std::uint16_t data, std::uint32_t tag);
bytes read_list(std::uint8_t noun, std::initializer_list<std::uint8_t> codes, std::uint32_t tag);
bytes tagged(std::uint8_t noun, std::uint32_t tag);  // ARA, ARA with PEC, SMBALERT
bytes bitmap_of(std::initializer_list<std::uint8_t> codes);

// The request framed as the host sends it.
bytes frame(const bytes& payload, std::uint16_t src = client_id, std::uint16_t dest = 32);

// Splits a reply frame into its payload; nothing when the bytes are no valid frame for us.
std::optional<bytes> unframe(const bytes& wire, std::uint16_t dest = client_id);

// Sends one request and returns the reply payload that is ready at once (nothing if none).
std::optional<bytes> ask_board(simulated_board& board, const bytes& request);
// Everything the board has ready to send.
bytes drain(simulated_board& board);

// Writes a read request through `port`, whose read time-out is short, and expects its whole reply
// no sooner than `delay` after the write. A thread that loses the CPU may look late, never early:
// only a look taken before the delay ran out may expect nothing yet, and the reply's arrival is
// measured from a moment before the write.
void expect_reply_no_sooner_than(serial_port& port, std::chrono::milliseconds delay);

std::uint16_t u16_at(const bytes& b, std::size_t offset);
std::uint32_t u32_at(const bytes& b, std::size_t offset);

}  // namespace tarvic::sim::testing
