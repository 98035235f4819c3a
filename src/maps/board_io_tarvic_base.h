#pragma once
// The older base map module that only the stand-alone register browser loads: the base map with
// two differences. Its one-bit flags have no "True"/"False" presets, so they read as 0 and 1 and
// take only numbers; and its _format converts whole numbers only, passing a real on unchanged.
// Everything else (entries, help texts, formats, constants, the chip name) is the base map's own.

#include <memory>

#include "engine/map_data.h"
#include "engine/map_module.h"

namespace tarvic::maps {

inline constexpr const char* older_base_module_name = "board_io.Tarvic_BASE";

map_data older_base_map();

// The module of the older map, built on first use and shared for the whole process. It is no row
// of the edition table: no edition code ever selects it.
std::shared_ptr<map_module> older_base_module();

}  // namespace tarvic::maps
