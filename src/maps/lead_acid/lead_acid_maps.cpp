// The four lead-acid edition modules. All carry the one lead-acid map; an X edition differs from
// its plain edition only in its module and chip name.

#include "maps/families.h"
#include "maps/lead_acid/lead_acid_family.h"

namespace tarvic::maps {

namespace lead_acid {

std::vector<entry_row> patched(std::vector<entry_row> rows, const row_patch& patch) {
    for (const auto& name : patch.removed) {
        rows.erase(find_named(rows, name));
    }
    for (const auto& row : patch.changed) {
        *find_named(rows, row.name) = row;
    }
    for (const auto& [anchor, row] : patch.added_after) {
        rows.insert(find_named(rows, anchor) + 1, row);
    }
    return rows;
}

std::vector<entry_row> rows() {
    auto family = lifepo4::rows(lifepo4::absorb_form::standard);
    for (const auto& patch : {alert_patch(), setting_patch(), status_patch()}) {
        family = patched(std::move(family), patch);
    }
    return family;
}

}  // namespace lead_acid

std::vector<map_data> lead_acid_maps() {
    const auto rows = lead_acid::rows();
    const auto formats = lead_acid::formats();
    const auto constants = lifepo4::constants();
    std::vector<map_data> maps;
    for (const char* code : {"YR0", "YR0X", "YR1", "YR1X"}) {
        maps.push_back(lifepo4::build_map(std::string("Tarvic_") + code,
                                          std::string("Tarvic-") + code, rows, formats, constants));
    }
    return maps;
}

}  // namespace tarvic::maps
