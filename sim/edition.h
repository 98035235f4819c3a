#pragma once
// The chip editions a simulated board can carry, and the facts the chip model takes from them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvic::sim {

enum class chip_family { li_ion, lifepo4, lead_acid };

struct edition_info {
    std::string code;  // as the board reports it: "KP0", "WQ1X", ...
    chip_family family = chip_family::li_ion;
    std::uint8_t chem = 0;        // value of the chip's chemistry field
    std::uint8_t cell_count = 0;  // cells (lead-acid: 2 per 6 V unit)
    std::uint8_t vcharge_setting = 0;
    // Default charge-voltage settings of JEITA regions 2 to 6 (Li-ion and LiFePO4 only).
    std::array<std::uint8_t, 5> vcharge_jeita{};
    std::uint8_t vabsorb_delta = 0;  // LiFePO4 and lead-acid only
};

// The edition of a code, X forms included. Throws std::invalid_argument naming the bad code.
edition_info find_edition(std::string_view code);

// Every edition code the board may report.
const std::array<std::string_view, 18>& edition_codes();

}  // namespace tarvic::sim
