#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "maps/families.h"
#include "maps/liion/liion_family.h"

namespace tarvic::maps {
namespace {

// The three sets of JEITA defaults that the help texts state, named by the fixed charge voltage.
enum jeita_set { set_4v0, set_4v1, set_4v2, jeita_set_count };

// A default as its help text states it: the vcharge_liion setting and its voltage as written.
struct jeita_default {
    int value = 0;
    std::string volts;
};

struct jeita_row {
    std::string field;
    std::array<jeita_default, jeita_set_count> defaults;
};

// Regions 2 and 3 default to the edition's fixed charge voltage, regions 4 and 5 to 0.1 V less
// and region 6 to 0.15 V less. The base map's texts state the 4.2 V set.
const std::vector<jeita_row> jeita_defaults = {
    {"vcharge_jeita_2", {{{15, "4.0V"}, {23, "4.1V"}, {31, "4.2V"}}}},
    {"vcharge_jeita_3", {{{15, "4.0V"}, {23, "4.1V"}, {31, "4.2V"}}}},
    {"vcharge_jeita_4", {{{7, "3.9V"}, {15, "4.0V"}, {23, "4.1V"}}}},
    {"vcharge_jeita_5", {{{7, "3.9V"}, {15, "4.0V"}, {23, "4.1V"}}}},
    {"vcharge_jeita_6", {{{3, "3.85V"}, {11, "3.95V"}, {19, "4.05V"}}}},
};

struct edition {
    std::string code;
    jeita_set defaults;
};

// An X form has the map and texts of its plain code; the adjustable KP0 states 4.2 V defaults.
const std::vector<edition> editions = {
    {"KP0", set_4v2}, {"KP0X", set_4v2}, {"KP1", set_4v0}, {"KP1X", set_4v0},
    {"KP2", set_4v1}, {"KP2X", set_4v1}, {"KP3", set_4v2}, {"KP3X", set_4v2},
};

std::string default_sentence(const jeita_default& item) {
    return "The default value of " + std::to_string(item.value) + " corresponds to " + item.volts;
}

const jeita_row* jeita_row_of(const std::string& field) {
    auto it = std::ranges::find(jeita_defaults, field, &jeita_row::field);
    return it == jeita_defaults.end() ? nullptr : &*it;
}

// Replaces the default that the base text states with the edition's.
void state_jeita_default(map_entry& entry, const jeita_row& row, jeita_set set) {
    const std::string base_sentence = default_sentence(row.defaults[set_4v2]);
    const auto at = entry.help.find(base_sentence);
    if (at == std::string::npos) {
        throw std::logic_error("Li-ion map: no default value in the help text of " + entry.name);
    }
    entry.help.replace(at, base_sentence.size(), default_sentence(row.defaults[set]));
}

map_data edition_map(const map_data& family, const edition& row) {
    map_data map = family;
    map.module_name = "Tarvic_" + row.code;
    map.chip_name = "Tarvic-" + row.code;
    for (auto& entry : map.entries) {
        if (const auto* jeita = jeita_row_of(entry.name)) {
            state_jeita_default(entry, *jeita, row.defaults);
        }
    }
    return map;
}

}  // namespace

std::vector<map_data> liion_maps() {
    const map_data family = liion_family_map();
    std::vector<map_data> maps;
    for (const auto& row : editions) {
        maps.push_back(edition_map(family, row));
    }
    return maps;
}

}  // namespace tarvic::maps
