#pragma once
// The lead-acid family map, told as the LiFePO4 family map with rows taken away, changed and
// added. Battery voltage, battery resistance and charge-voltage values are for one 6 V unit of
// the battery (three 2 V cells); the battery's value is N times it for N units.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps::lead_acid {

using lifepo4::entry_row;

// Differences of one register range from the LiFePO4 rows. Removals are applied first, then
// changes (a changed row keeps its place), then additions, each after the row of its anchor name.
struct row_patch {
    std::vector<std::string> removed;
    std::vector<entry_row> changed;
    std::vector<std::pair<std::string, entry_row>> added_after;
};

std::vector<entry_row> patched(std::vector<entry_row> rows, const row_patch& patch);

// Finds the item called `name` in a list of rows or formats; a name that is not there is a fault
// of the patch data.
template <class Item>
typename std::vector<Item>::iterator find_named(std::vector<Item>& items, const std::string& name) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const Item& item) { return item.name == name; });
    if (found == items.end()) {
        throw std::logic_error("lead-acid patch names a missing item: " + name);
    }
    return found;
}

row_patch alert_patch();    // 0x01 to 0x0F and 0x36 to 0x38
row_patch setting_patch();  // 0x10 to 0x2D
row_patch status_patch();   // 0x2E to 0x35 and 0x39 to 0x4B

std::vector<named_format> formats();
std::vector<entry_row> rows();

}  // namespace tarvic::maps::lead_acid
