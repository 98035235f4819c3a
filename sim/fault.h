#pragma once
// Faults that tests and the board program switch on in the simulated board, per command code or
// for every transaction, on each matching transaction or on a share of them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvic::sim {

enum class fault_kind {
    no_reply,        // the request is taken and never answered
    late_reply,      // the reply comes after the late-reply delay
    corrupt_crc,     // the reply packet's CRC is wrong
    garbage_before,  // stray bytes precede the reply packet
    wrong_tag,       // the reply carries another tag than the request
    nack,            // the bus transaction fails: status I2C_ERR, success bit clear
    pec_error,       // the bus PEC fails: status PEC_ERR, success bit clear
    unknown_status,  // the reply carries a status the protocol does not define (5)
    nack_write,      // a write's bus transaction fails (status I2C_ERR); reads pass
};

struct fault_rule {
    fault_kind kind = fault_kind::no_reply;
    // Only transactions on this command code (a list read: that names it); none means every
    // exchange the fault can change: identity queries only for the wire faults (no_reply,
    // late_reply, garbage_before), SMBALERT reads for all but the bus faults (nack, pec_error,
    // unknown_status, nack_write). nack_write hits writes only.
    std::optional<std::uint8_t> command_code;
    // How many more transactions the rule hits; none means until cleared.
    std::optional<int> remaining;
    // The share of the matching transactions that the rule hits, drawn at random (above 0, at
    // most 1); none hits every one. A long run can so keep faults going without stopping the
    // traffic.
    std::optional<double> share;
};

// "no_reply", "late_reply", ... as the board program's options spell them.
std::string_view fault_name(fault_kind kind);
std::optional<fault_kind> parse_fault_kind(std::string_view name);

}  // namespace tarvic::sim
