#pragma once
// The register table of each chip family: which command codes hold a register, whether the
// host may write it, and its value after power-up.

#include <array>
#include <cstdint>

#include "sim/edition.h"

namespace tarvic::sim {

enum class register_access : std::uint8_t {
    none,       // no register: the chip NACKs the code
    writable,   // a setting, kept as written
    read_only,  // status or telemetry that the chip computes; writes are ignored
    alert,      // latched alert flags; a 0 written to a bit clears that flag
};

struct register_slot {
    register_access access = register_access::none;
    std::uint16_t reset = 0;
};

using register_table = std::array<register_slot, 256>;

// The table of an edition's family, with that edition's own reset values.
register_table make_register_table(const edition_info& edition);

}  // namespace tarvic::sim
