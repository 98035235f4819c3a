/*
 * Builds the Li-ion family's register map by copying the base map and editing the copy.
 * patched_entries collects every name that the change table or either description table touches.
 * patch_entry then finds each of those entries, overwrites only the columns whose optionals are
 * set, and composes its help text again from the family description, the map's formats and the
 * base preset notes. Only after every entry is patched are the absent entries and formats erased.
 * Each call starts over from a fresh base_map().
 */
#include "maps/liion/liion_family.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "maps/base_map.h"
#include "maps/families.h"
#include "maps/help_text.h"

namespace tarvic::maps {
namespace {

// Lead-acid absorb and equalize phases, lead-acid temperature compensation and the LiFePO4
// recharge threshold: a Li-ion chip has none of them.
const std::vector<std::string> absent_entries = {
    "en_absorb_charge_alert",
    "en_equalize_charge_alert",
    "equalize_req",
    "en_sla_temp_comp",
    "vabsorb_delta",
    "VABSORB_DELTA_REG",
    "max_absorb_time",
    "v_equalize_delta",
    "V_EQUALIZE_DELTA_REG",
    "max_equalize_time",
    "v_recharge_lifepo4",
    "tabsorbtimer",
    "tequalizetimer",
    "absorb_charge_alert",
    "equalization_charge_alert",
};

// Conversions of the other chemistries.
const std::vector<std::string> absent_formats = {
    "vcharge_life", "vabsorb_life_delta", "vcharge_sla", "vabsorb_sla_delta", "vequalize_sla_delta",
};

// An entry whose columns differ from the base map; an empty optional keeps the base value.
struct entry_change {
    // Must match a base map entry's name exactly; entry_named throws when no entry has it.
    std::string name;
    // New bit width; 5 bits holds the settings 0 to 31 that the descriptions give for
    // vcharge_setting and vcharge_dac.
    std::optional<int> size = std::nullopt;
    // Replaces the whole preset list rather than merging into it: max_cv_time ends up with only
    // the four presets listed.
    std::optional<std::vector<preset>> presets = std::nullopt;
    std::optional<std::vector<std::string>> allowed_formats = std::nullopt;
    std::optional<std::string> active_format = std::nullopt;
};

// Only Li-ion charge voltages can be selected, which makes the charge-voltage fields 5 bits wide.
const std::vector<entry_change> changed_entries = {
    {.name = "vcharge_setting",
     .size = 5,
     .presets = std::vector<preset>{{"vcharge_lion_default", 31}},
     .allowed_formats = std::vector<std::string>{"vcharge_liion"}},
    {.name = "max_cv_time",
     .presets =
         std::vector<preset>{
             {"30mins", 1800}, {"1hour", 3600}, {"2hours", 7200}, {"4hours_default", 14400}}},
    {.name = "charger_state",
     .presets = std::vector<preset>{{"bat_detect_failed_fault", 4096},
                                    {"battery_detection", 2048},
                                    {"charger_suspended", 256},
                                    {"precharge", 128},
                                    {"cc_cv_charge", 64},
                                    {"ntc_pause", 32},
                                    {"timer_term", 16},
                                    {"c_over_x_term", 8},
                                    {"max_charge_time_fault", 4},
                                    {"bat_missing_fault", 2},
                                    {"bat_short_fault", 1}}},
    {.name = "vcharge_dac",
     .size = 5,
     .allowed_formats = std::vector<std::string>{"vcharge_liion"},
     .active_format = "vcharge_liion"},
};

// A name paired with the text for it; both rewording tables use it, and find_row looks rows up by
// name.
struct reworded_description {
    std::string name;
    std::string description;
};

// Descriptions worded for Li-ion cells, in place of the base map's whole description.
const std::vector<reworded_description> reworded_descriptions = {
    {"vcharge_setting",
     "Controls the final charge voltage regulation servo level. To maintain inherent over-charge "
     "protection, only Lithium Ion appropriate charge voltage values can be selected. The charge "
     "voltage setting can be computed from cell_count × (vcharge_setting × 12.5mV + 3.8125V) "
     "where vcharge_setting ranges from 0 to 31 (4.2V max). vcharge_dac will follow "
     "vcharge_setting unless the advanced JEITA temperature control system (en_jeita) has "
     "altered it."},
    {"max_cv_time",
     "Sets the constant-voltage termination setting against which the tcvtimer is compared. The "
     "timer begins at the onset of the constant_voltage phase of charging and increments at one "
     "count per second. The default setting is 14,400 (4 hours)."},
    {"vcharge_dac",
     "This is the actual battery voltage setting applied to the charge voltage digital to analog "
     "converter. The Tarvic sets the value of vcharge_dac based on charger_state, "
     "thermistor_voltage, and charger settings including vcharge_setting, vcharge_jeita_2 through "
     "vcharge_jeita_6, jeita_t1 through jeita_t6, thermistor_voltage and en_jeita. The charge "
     "voltage setting can be computed from cell_count × (vcharge_setting × 12.5mV + 3.8125V) "
     "where vcharge_setting ranges from 0 to 31 (4.2V max)."},
};

// Descriptions whose first sentence alone is worded for Li-ion cells.
const std::vector<reworded_description> reworded_first_sentences = {
    {"c_over_x_threshold",
     "Signed number that sets the ibat A/D value used to qualify C/x detection and termination."},
};

// Linear search on the row's name member. It returns a pointer into the static table, or nullptr
// when no row has the name; if a name repeats, the first row wins.
template <typename Row>
const Row* find_row(const std::vector<Row>& rows, const std::string& name) {
    auto it = std::ranges::find(rows, name, &Row::name);
    return it == rows.end() ? nullptr : &*it;
}

// A missing entry throws std::logic_error naming it, so a table row that names no base entry stops
// the map from being built instead of being skipped.
map_entry& entry_named(map_data& map, const std::string& name) {
    auto it = std::ranges::find(map.entries, name, &map_entry::name);
    if (it == map.entries.end()) {
        throw std::logic_error("Li-ion map: the base map has no entry " + name);
    }
    return *it;
}

// Keeps everything after the first ". " and puts the new sentence before it. For example, "Sets X.
// Units are mV." becomes sentence + " Units are mV.". The kept part starts at the space, so the
// new sentence must bring its own full stop. A description with no ". " is replaced whole.
std::string with_first_sentence(std::string_view description, const std::string& sentence) {
    const auto end = description.find(". ");
    return end == std::string_view::npos ? sentence
                                         : sentence + std::string(description.substr(end + 1));
}

// Each column is overwritten only when its optional is set, so a change that gives just a name
// leaves the entry as it was.
void apply(const entry_change& change, map_entry& entry) {
    if (change.size) {
        entry.size = *change.size;
    }
    if (change.presets) {
        entry.presets = *change.presets;
    }
    if (change.allowed_formats) {
        entry.allowed_formats = *change.allowed_formats;
    }
    if (change.active_format) {
        entry.active_format = *change.active_format;
    }
}

// A whole rewording takes precedence over a first-sentence one; names in neither table keep the
// base text.
std::string family_description(const std::string& name) {
    if (const auto* row = find_row(reworded_descriptions, name)) {
        return row->description;
    }
    if (const auto* row = find_row(reworded_first_sentences, name)) {
        return with_first_sentence(base_description(name), row->description);
    }
    return std::string(base_description(name));
}

// Changes the entry and composes its help text again over the family's own columns, keeping the
// base notes of the presets that remain.
void patch_entry(map_data& map, const std::string& name) {
    map_entry& entry = entry_named(map, name);
    if (const auto* change = find_row(changed_entries, name)) {
        apply(*change, entry);
    }
    // Runs for every patched entry, including those that are only reworded, such as
    // c_over_x_threshold. compose_help sees the entry after apply, so its help lists the Li-ion
    // presets and formats.
    entry.help =
        compose_help(entry, family_description(name), map.formats, base_preset_notes(name));
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

// Removes every row whose name is listed. Listed names that the map lacks are ignored, unlike in
// entry_named, which throws.
template <typename Row>
void erase_named(std::vector<Row>& rows, const std::vector<std::string>& names) {
    std::erase_if(rows, [&](const Row& row) { return contains(names, row.name); });
}

// Every entry that a change or a rewording touches, once each.
std::vector<std::string> patched_entries() {
    // vcharge_setting and the other changed entries also appear in reworded_descriptions; add
    // keeps each name once, so no entry is patched twice. Changed entries come first.
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (!contains(names, name)) {
            names.push_back(name);
        }
    };
    for (const auto& row : changed_entries) {
        add(row.name);
    }
    for (const auto& row : reworded_descriptions) {
        add(row.name);
    }
    for (const auto& row : reworded_first_sentences) {
        add(row.name);
    }
    return names;
}

}  // namespace

map_data liion_family_map() {
    map_data map = base_map();
    for (const auto& name : patched_entries()) {
        patch_entry(map, name);
    }
    // The erasure follows the patching, so compose_help above still receives map.formats with the
    // absent formats in it.
    erase_named(map.entries, absent_entries);
    erase_named(map.formats, absent_formats);
    return map;
}

}  // namespace tarvic::maps
