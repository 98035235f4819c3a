#pragma once
// The LiFePO4 family map, written down as rows in the shape of the chip's register tables:
// name, command code, offset, size, access, category, format, presets and the description that
// the field's help text starts with. The lead-acid family is written as patches over these rows.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/map_data.h"

namespace tarvic::maps::lifepo4 {

enum class access { rw, ro };

// A preset with the text that follows its value on the preset's help line; only the presets of
// charger_state, charge_status and chem carry one.
struct preset_row {
    std::string name;
    std::int64_t value = 0;
    std::string description;
};

// One entry. `format` is empty for an entry without a format. For a whole-register entry
// (name ending in _REG) `description` is the whole help text, possibly empty.
struct entry_row {
    std::string name;
    int code = 0;
    int offset = 0;
    int size = 0;
    access mode = access::ro;
    std::string category;
    std::string format;
    std::vector<preset_row> presets;
    std::string description;
};

// The standard presets of a one-bit field.
inline const std::vector<preset_row> true_false = {{"True", 1, ""}, {"False", 0, ""}};

// The form of the absorb settings: the WQ2 editions carry presets and defaults of their own.
enum class absorb_form { standard, wq2 };

std::vector<named_constant> constants();
std::vector<named_format> formats();

// Rows by register range, each in map order.
std::vector<entry_row> alert_setting_rows();            // 0x01 to 0x0F
std::vector<entry_row> alert_flag_rows();               // 0x36 to 0x38
std::vector<entry_row> setting_rows(absorb_form form);  // 0x10 to 0x2D
std::vector<entry_row> charger_status_rows();           // 0x2E to 0x35
std::vector<entry_row> telemetry_rows();                // 0x39 to 0x4B

// The whole family map in map order.
std::vector<entry_row> rows(absorb_form form);

// The map data of one edition module, help texts composed from the rows and the formats.
map_data build_map(const std::string& module_name, const std::string& chip_name,
                   const std::vector<entry_row>& rows, const std::vector<named_format>& formats,
                   const std::vector<named_constant>& constants);

}  // namespace tarvic::maps::lifepo4
