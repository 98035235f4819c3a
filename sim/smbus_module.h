#pragma once
// The firmware's SMBus module: takes one request payload, performs the bus transaction on the
// chip model and builds the reply payload, byte for byte in the layouts of the wire tables.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/chip_model.h"
#include "sim/fault.h"

namespace tarvic::sim {

// Nouns, verbs and status codes of the protocol.
namespace smbus {
inline constexpr std::uint8_t word_pec = 3, smbalert = 4, ara = 8, ara_pec = 9, word_pec_v2 = 10,
                              list_pec_v2 = 11, byte_v2 = 12, word_v2 = 13, list = 14;
inline constexpr std::uint8_t read = 0, write = 1, send = 3;
inline constexpr std::uint8_t ok = 0, i2c_err = 1, pec_err = 2, not_implemented = 3,
                              undefined_status = 5;
inline constexpr std::uint16_t send_correct_pec = 256;
inline constexpr std::uint8_t alert_response_address = 12;
}  // namespace smbus

// The faults that hit one transaction: each either for every code or for one command code.
struct applied_faults {
    std::vector<fault_rule> rules;
    // Whether a fault of this kind hit the transaction; with a code, whether it hit that code.
    bool has(fault_kind kind, std::optional<std::uint8_t> code = std::nullopt) const;
};

// The command codes that a request names (one, the list's codes, or none).
std::vector<std::uint8_t> request_codes(std::span<const std::uint8_t> request);

// Whether the module answers the request with a transaction on the bus; the SMBALERT read only
// samples the line, and a command the module does not know reaches no device.
bool reaches_bus(std::span<const std::uint8_t> request);

// The reply payload, or nothing when the module sends none. `timestamp` is the board's time.
std::optional<std::vector<std::uint8_t>> answer_smbus_request(chip_model& chip,
                                                              std::span<const std::uint8_t> request,
                                                              std::uint32_t timestamp,
                                                              const applied_faults& faults);

}  // namespace tarvic::sim
