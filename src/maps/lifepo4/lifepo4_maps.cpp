// The six LiFePO4 edition modules. All carry the family map; WQ2 and WQ2X carry its WQ2 form. An
// X edition differs from its plain edition only in its module and chip name.

#include <algorithm>
#include <stdexcept>

#include "maps/families.h"
#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps {

namespace lifepo4 {

namespace {

const format_record& format_named(const std::vector<named_format>& formats,
                                  const std::string& name) {
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const named_format& f) { return f.name == name; });
    if (found == formats.end()) {
        throw std::logic_error("map entry names an unknown format: " + name);
    }
    return found->record;
}

bool is_true_false(const std::vector<preset_row>& presets) {
    return presets.size() == 2 && presets[0].name == "True" && presets[0].value == 1 &&
           presets[1].name == "False" && presets[1].value == 0;
}

// Description, size and access, then one line per preset (not for the True/False pair) and one
// per format.
std::string help_text(const entry_row& row, const std::vector<named_format>& formats) {
    if (row.name.ends_with("_REG")) {
        return row.description;
    }
    std::string text = row.description + " (" + std::to_string(row.size) +
                       (row.size == 1 ? " bit, " : " bits, ") +
                       (row.mode == access::rw ? "R/W" : "Read Only") + ")";
    std::vector<std::string> lines;
    if (!is_true_false(row.presets)) {
        for (const auto& p : row.presets) {
            std::string line = "Preset '" + p.name + "': " + std::to_string(p.value);
            if (!p.description.empty()) {
                line += "\t " + p.description;
            }
            lines.push_back(line);
        }
    }
    if (!row.format.empty()) {
        lines.push_back("Format: " + row.format + "\t" +
                        format_named(formats, row.format).description);
    }
    if (lines.empty()) {
        return text + "\n";
    }
    text += "\n";
    for (const auto& line : lines) {
        text += "\n" + line;
    }
    return text;
}

map_entry to_entry(const entry_row& row, const std::vector<named_format>& formats) {
    map_entry entry;
    entry.name = row.name;
    entry.command_code = row.code;
    entry.size = row.size;
    entry.offset = row.offset;
    entry.writable = row.mode == access::rw;
    for (const auto& p : row.presets) {
        entry.presets.push_back({p.name, p.value});
    }
    if (!row.format.empty()) {
        entry.allowed_formats = {row.format};
        entry.active_format = row.format;
    }
    entry.category = row.category;
    entry.help = help_text(row, formats);
    return entry;
}

}  // namespace

std::vector<entry_row> rows(absorb_form form) {
    std::vector<entry_row> all = alert_setting_rows();
    for (auto part :
         {setting_rows(form), charger_status_rows(), alert_flag_rows(), telemetry_rows()}) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

map_data build_map(const std::string& module_name, const std::string& chip_name,
                   const std::vector<entry_row>& rows, const std::vector<named_format>& formats,
                   const std::vector<named_constant>& constants) {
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
        maps.push_back(lifepo4::build_map(
            std::string("Tarvic_") + edition.code, std::string("Tarvic-") + edition.code,
            lifepo4::rows(edition.form), lifepo4::formats(), lifepo4::constants()));
    }
    return maps;
}

}  // namespace tarvic::maps
