#pragma once
// What the edition families reuse of the base map besides base_map() itself: the description
// sentences from which its help texts are composed, and the notes of its described presets.

#include <cstdint>
#include <string_view>

#include "maps/help_text.h"

namespace tarvic::maps {

// The code that register 0x19 (arm_ship_mode) must receive to arm ship-and-store mode: the two
// ASCII letters "SM".
inline constexpr std::int64_t ship_mode_arming_code = 0x534D;

// The description of a base-map entry: for a bit field the help text before its size-and-access
// bracket, for a whole register its whole help text. Throws std::out_of_range for a name that
// the base map does not hold.
std::string_view base_description(std::string_view entry_name);

// The notes that follow the preset lines of charger_state, charge_status and chem; empty for
// every other entry.
const preset_notes& base_preset_notes(std::string_view entry_name);

}  // namespace tarvic::maps
