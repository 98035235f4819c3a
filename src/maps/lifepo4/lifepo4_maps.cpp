// The six LiFePO4 edition modules. All carry the family map; WQ2 and WQ2X carry its WQ2 form. An
// X edition differs from its plain edition only in its module and chip name.

#include "maps/families.h"
#include "maps/help_text.h"
#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps {

namespace lifepo4 {

namespace {

// The notes that follow the preset lines in the help text.
preset_notes notes_of(const std::vector<preset_row>& presets) {
    preset_notes notes;
    for (const auto& p : presets) {
        // Only presets with a non-empty description become notes, kept in row order. A row whose
        // presets all have empty descriptions, or that has no presets, yields an empty list.
        if (!p.description.empty()) {
            notes.emplace_back(p.name, p.description);
        }
    }
    return notes;
}

map_entry to_entry(const entry_row& row, const std::vector<named_format>& formats) {
    map_entry entry;
    entry.name = row.name;
    entry.command_code = row.code;
    entry.size = row.size;
    entry.offset = row.offset;
    // Only access::rw makes the entry writable; ro and every other mode leave it read-only.
    entry.writable = row.mode == access::rw;
    for (const auto& p : row.presets) {
        // Only name and value are copied. Preset descriptions reach the entry solely as notes in
        // its help text.
        entry.presets.push_back({p.name, p.value});
    }
    // An empty format name leaves allowed_formats and active_format at their defaults, so the
    // entry has no unit conversion.
    if (!row.format.empty()) {
        entry.allowed_formats = {row.format};
        entry.active_format = row.format;
    }
    entry.category = row.category;
    // Help is filled last, so the entry handed to compose_help already carries its name, code,
    // presets and format.
    entry.help = compose_help(entry, row.description, formats, notes_of(row.presets));
    return entry;
}

}  // namespace

std::vector<entry_row> rows(absorb_form form) {
    // Alert settings come first, then settings, charger status, alert flags and telemetry; the
    // map's entries keep this order.
    std::vector<entry_row> all = alert_setting_rows();
    for (const auto& part :
         {setting_rows(form), charger_status_rows(), alert_flag_rows(), telemetry_rows()}) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

map_data build_map(const std::string& module_name, const std::string& chip_name,
                   const std::vector<entry_row>& rows, const std::vector<named_format>& formats,
                   const std::vector<named_constant>& constants) {
    // Entries start empty and are appended in row order. The same formats vector is stored in the
    // map and also feeds every entry's help.
    map_data map{module_name, chip_name, {}, formats, constants};
    for (const auto& row : rows) {
        map.entries.push_back(to_entry(row, formats));
    }
    return map;
}

}  // namespace lifepo4

std::vector<map_data> lifepo4_maps() {
    using lifepo4::absorb_form;
    const struct {
        const char* code;
        absorb_form form;
    } editions[] = {
        {"WQ0", absorb_form::standard}, {"WQ0X", absorb_form::standard},
        {"WQ1", absorb_form::standard}, {"WQ1X", absorb_form::standard},
        {"WQ2", absorb_form::wq2},      {"WQ2X", absorb_form::wq2},
    };
    std::vector<map_data> maps;
    for (const auto& edition : editions) {
        // Module names join with an underscore and chip names with a hyphen, for example
        // Tarvic_WQ2X and Tarvic-WQ2X. Rows, formats and constants are built anew for each
        // edition.
        maps.push_back(lifepo4::build_map(
            std::string("Tarvic_") + edition.code, std::string("Tarvic-") + edition.code,
            lifepo4::rows(edition.form), lifepo4::formats(), lifepo4::constants()));
    }
    return maps;
}

}  // namespace tarvic::maps
