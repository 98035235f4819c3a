#pragma once
// The data of one register-map module, as the map sources write it down once. The engine builds
// a live module object (presets, active formats, constants and built formats that operations
// change) from it; the data themselves never change.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvic {

struct preset {
    std::string name;
    std::int64_t value = 0;
    bool operator==(const preset&) const = default;
};

// One bit field or whole register. `active_format` is the text "None" when no conversion applies.
struct map_entry {
    std::string name;
    int command_code = 0;
    int size = 0;
    int offset = 0;
    bool readable = true;
    bool writable = false;
    bool read_presets_enabled = true;
    std::vector<preset> presets;
    std::vector<std::string> allowed_formats;
    std::string active_format = "None";
    std::string category;
    std::string help;  // the composed field help text
};

struct format_record {
    std::vector<std::pair<std::string, std::string>> points;  // (raw expression, real expression)
    std::string transformed_units;
    std::string description;
    bool is_signed = false;
};

struct named_format {
    std::string name;
    format_record record;
};

struct named_constant {
    std::string name;
    double value = 0.0;
};

struct map_data {
    std::string module_name;            // "Tarvic_BASE", "Tarvic_KP0", ...
    std::string chip_name;              // what get_name returns: "Tarvic-BASE", "Tarvic-KP0", ...
    std::vector<map_entry> entries;     // in the map's storage order
    std::vector<named_format> formats;  // in the map's order
    std::vector<named_constant> constants;
    // Which values _format converts: every number, or (in the older base map module) whole
    // numbers only, passing a real on unchanged.
    bool format_whole_numbers_only = false;
};

}  // namespace tarvic
