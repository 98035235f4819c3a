/*
 * Converts between fault kinds and the spellings used in the board program's options. Both
 * directions search one table of nine pairs linearly.
 */
#include "sim/fault.h"

#include <array>
#include <utility>

namespace tarvic::sim {
namespace {

constexpr std::array<std::pair<fault_kind, std::string_view>, 9> names{{
    {fault_kind::no_reply, "no_reply"},
    {fault_kind::late_reply, "late_reply"},
    {fault_kind::corrupt_crc, "corrupt_crc"},
    {fault_kind::garbage_before, "garbage_before"},
    {fault_kind::wrong_tag, "wrong_tag"},
    {fault_kind::nack, "nack"},
    {fault_kind::pec_error, "pec_error"},
    {fault_kind::unknown_status, "unknown_status"},
    {fault_kind::nack_write, "nack_write"},
}};

}  // namespace

std::string_view fault_name(fault_kind kind) {
    for (const auto& [k, name] : names) {
        if (k == kind)
            return name;
    }
    // Reached only for a kind that has no entry in the table.
    return "unknown";
}

std::optional<fault_kind> parse_fault_kind(std::string_view name) {
    for (const auto& [k, n] : names) {
        if (n == name)
            return k;
    }
    // Names must match exactly and case counts, so any other spelling gives nullopt.
    return std::nullopt;
}

}  // namespace tarvic::sim
