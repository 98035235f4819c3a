#include "sim/chip_registers.h"

#include <initializer_list>

namespace tarvic::sim {
namespace {

// Families as a set of bits, so that one row serves every family that has the register.
enum family_bits : unsigned { K = 1, W = 2, Y = 4, KW = K | W, WY = W | Y, KWY = K | W | Y };

unsigned family_bit(chip_family family) {
    switch (family) {
        case chip_family::li_ion:
            return K;
        case chip_family::lifepo4:
            return W;
        case chip_family::lead_acid:
            return Y;
    }
    return 0;
}

struct row {
    std::uint8_t first;
    std::uint8_t last;
    unsigned families;
    register_access access;
    std::uint16_t reset;
};

constexpr auto rw = register_access::writable;
constexpr auto ro = register_access::read_only;
constexpr auto al = register_access::alert;

// Registers shared by the families, with the chip's reset values. Registers whose reset value
// depends on the edition follow in make_register_table.
constexpr row common_rows[] = {
    {0x01, 0x0C, KWY, rw, 0},      // alert limits
    {0x0D, 0x0F, KWY, rw, 0},      // alert enables
    {0x10, 0x10, KWY, rw, 17897},  // thermal regulation start, 120 C
    {0x11, 0x11, KWY, rw, 18130},  // thermal regulation end, 125 C
    {0x14, 0x14, KWY, rw, 0},      // configuration bits
    {0x15, 0x15, KWY, rw, 63},     // input current limit, 3.2 A with 10 mOhm
    {0x16, 0x16, KWY, rw, 31},     // input undervoltage regulation, 4.5 V
    {0x19, 0x19, KWY, rw, 0},      // ship mode arming
    {0x1A, 0x1A, KWY, rw, 31},     // charge current, 3.2 A with 10 mOhm
    {0x1C, 0x1C, KWY, rw, 2184},   // C/10
    {0x1E, 0x1E, KW, rw, 0},       // total charge time limit off
    {0x1F, 0x1F, KW, rw, 16117},   // JEITA thresholds T1 to T6
    {0x20, 0x20, KW, rw, 14113},
    {0x21, 0x21, KW, rw, 7970},
    {0x22, 0x22, KW, rw, 7112},
    {0x23, 0x23, KW, rw, 6325},
    {0x24, 0x24, KW, rw, 4970},
    {0x27, 0x27, KW, rw, (15 << 5) | 15},               // JEITA charge currents R6, R5
    {0x28, 0x28, KW, rw, (31 << 10) | (31 << 5) | 15},  // R4, R3, R2
    {0x29, 0x29, KW, rw, 1},                            // en_jeita
    {0x29, 0x29, Y, rw, 0},
    {0x2C, 0x2C, Y, rw, 42},     // equalize adder, 7.8 V per unit with the default setting
    {0x2D, 0x2D, Y, rw, 3600},   // equalize time limit
    {0x2E, 0x2E, W, rw, 17424},  // LiFePO4 recharge threshold, 3.35 V per cell
    {0x30, 0x31, KW, ro, 0},     // charge and CV timers
    {0x32, 0x32, WY, ro, 0},     // absorb timer
    {0x33, 0x33, Y, ro, 0},      // equalize timer
    {0x34, 0x35, KWY, ro, 0},    // charger state, charge status
    {0x36, 0x38, KWY, al, 0},    // alert flags
    {0x39, 0x41, KWY, ro, 0},    // system status and telemetry
    {0x42, 0x42, KW, ro, 0},     // JEITA region
    {0x43, 0x48, KWY, ro, 0},    // chemistry, DACs, filtered vbat, BSR current
    {0x4A, 0x4B, KWY, ro, 0},    // telemetry status, undervoltage DAC
};

void put(register_table& table, std::uint8_t code, register_access access, std::uint16_t reset) {
    table[code] = {access, reset};
}

std::uint16_t pack_jeita(std::initializer_list<std::uint8_t> high_to_low) {
    std::uint16_t word = 0;
    for (auto v : high_to_low)
        word = static_cast<std::uint16_t>((word << 5) | v);
    return word;
}

}  // namespace

register_table make_register_table(const edition_info& edition) {
    register_table table{};
    unsigned mine = family_bit(edition.family);
    for (const auto& r : common_rows) {
        if (!(r.families & mine))
            continue;
        for (unsigned code = r.first; code <= r.last; ++code)
            put(table, static_cast<std::uint8_t>(code), r.access, r.reset);
    }
    put(table, 0x1B, rw, edition.vcharge_setting);
    if (edition.family == chip_family::li_ion)
        put(table, 0x1D, rw, 14400);  // CV time limit, 4 hours
    if (edition.family == chip_family::lifepo4)
        put(table, 0x1D, rw, 3600);
    if (edition.family != chip_family::lead_acid) {
        const auto& v = edition.vcharge_jeita;  // regions 2 to 6
        put(table, 0x25, rw, pack_jeita({v[4], v[3]}));
        put(table, 0x26, rw, pack_jeita({v[2], v[1], v[0]}));
    }
    if (edition.family != chip_family::li_ion) {
        put(table, 0x2A, rw, edition.vabsorb_delta);
        put(table, 0x2B, rw, edition.family == chip_family::lead_acid ? 5400 : 900);
    }
    return table;
}

}  // namespace tarvic::sim
