#pragma once
// The map data of each edition family, one function per family, each defined in its folder.
// The edition table (variants) builds one module object per map.

#include <vector>

#include "engine/map_data.h"

namespace tarvic::maps {

map_data base_map();                     // Tarvic_BASE
std::vector<map_data> liion_maps();      // Tarvic_KP0 ... Tarvic_KP3X
std::vector<map_data> lifepo4_maps();    // Tarvic_WQ0 ... Tarvic_WQ2X
std::vector<map_data> lead_acid_maps();  // Tarvic_YR0 ... Tarvic_YR1X

}  // namespace tarvic::maps
