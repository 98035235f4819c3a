/*
 * Maps an edition code reported by the board to the chip facts the chip model needs. plain_edition
 * holds the table of base codes and builds each entry through one of three helpers, which fix each
 * family's cell count and shared defaults. find_edition drops a trailing X from a four-character
 * code, looks up the base code and then stores the code exactly as given. edition_codes lists the
 * nine base codes and their X forms for callers that need to go through all of them.
 */
#include "sim/edition.h"

#include <optional>
#include <stdexcept>

namespace tarvic::sim {
namespace {

// Li-ion editions carry 2 cells, LiFePO4 editions 4, lead-acid editions a 12 V battery.
edition_info li_ion(std::uint8_t chem, std::uint8_t vcharge, std::array<std::uint8_t, 5> jeita) {
    return {"", chip_family::li_ion, chem, 2, vcharge, jeita, 0};
}

edition_info lifepo4(std::uint8_t chem, std::uint8_t vcharge, std::uint8_t vabsorb) {
    // Every LiFePO4 edition gets the same JEITA defaults. Only the chemistry, charge setting and
    // absorb delta differ between them.
    return {"", chip_family::lifepo4, chem, 4, vcharge, {15, 15, 7, 7, 3}, vabsorb};
}

edition_info lead_acid(std::uint8_t chem) {
    // Lead-acid editions fix both the charge setting and the absorb delta at 21 and leave the
    // JEITA array zeroed.
    return {"", chip_family::lead_acid, chem, 4, 21, {}, 21};
}

// Gives nullopt for any code outside the table, X forms included. find_edition strips the X before
// it calls this.
std::optional<edition_info> plain_edition(std::string_view code) {
    if (code == "KP0")
        return li_ion(0, 31, {31, 31, 23, 23, 19});
    if (code == "KP1")
        return li_ion(3, 15, {15, 15, 7, 7, 3});
    if (code == "KP2")
        return li_ion(2, 23, {23, 23, 15, 15, 11});
    if (code == "KP3")
        return li_ion(1, 31, {31, 31, 23, 23, 19});
    if (code == "WQ0")
        return lifepo4(4, 31, 0);
    if (code == "WQ1")
        return lifepo4(6, 15, 0);
    if (code == "WQ2")
        return lifepo4(5, 15, 16);  // 3.6 V plus the 200 mV rapid-charge adder
    if (code == "YR0")
        return lead_acid(9);
    if (code == "YR1")
        return lead_acid(8);
    return std::nullopt;
}

}  // namespace

edition_info find_edition(std::string_view code) {
    std::string_view plain = code;
    // Only a four-character code that ends in X is shortened. "WQ1X" becomes "WQ1", but "KP0XX"
    // stays whole and fails the lookup.
    if (plain.size() == 4 && plain.back() == 'X')
        plain.remove_suffix(1);
    auto info = plain_edition(plain);
    if (!info) {
        throw std::invalid_argument("unknown edition \"" + std::string(code) +
                                    "\" (expected KP0-KP3, WQ0-WQ2 or YR0-YR1, optionally with X)");
    }
    // The stored code keeps its X, so "KP2X" carries KP2's settings but still reports as "KP2X".
    info->code = std::string(code);
    return *info;
}

const std::array<std::string_view, 18>& edition_codes() {
    static const std::array<std::string_view, 18> codes{
        "KP0",  "KP1",  "KP2",  "KP3",  "WQ0",  "WQ1",  "WQ2",  "YR0",  "YR1",
        "KP0X", "KP1X", "KP2X", "KP3X", "WQ0X", "WQ1X", "WQ2X", "YR0X", "YR1X"};
    return codes;
}

}  // namespace tarvic::sim
