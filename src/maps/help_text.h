#pragma once
// Field help texts: the text that every register-map entry carries for the register browser's
// tooltips, composed from the entry's own data, a description sentence and the map's formats.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/map_data.h"

namespace tarvic::maps {

// Text that follows a preset's line after a tab and a blank, by preset name. Only a few fields
// (charger_state, charge_status, chem) describe their presets.
using preset_notes = std::vector<std::pair<std::string, std::string>>;

// The plain preset pair of a one-bit flag: "True" 1, then "False" 0.
const std::vector<preset>& true_false_presets();

// True for a whole-register entry: its name ends in "_REG".
bool is_whole_register(const map_entry& entry);

// The help text of `entry`. A whole register's text is its description alone. A bit field's text
// is the description, " (N bits, R/W)" or " (1 bit, Read Only)", and then either one line break,
// or a blank line followed by one "Preset 'name': value" line per preset (none for the plain
// True/False pair) and one "Format: name<TAB>description" line per allowed format.
// Throws std::invalid_argument when an allowed format is not among `formats`.
std::string compose_help(const map_entry& entry, std::string_view description,
                         const std::vector<named_format>& formats, const preset_notes& notes = {});

}  // namespace tarvic::maps
