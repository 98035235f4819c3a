#pragma once
// The register map that the eight Li-ion editions share, before each edition sets its names and
// the default voltages of its JEITA help texts.

#include "engine/map_data.h"

namespace tarvic::maps {

// The base map without the lead-acid and LiFePO4 entries and formats, with the Li-ion widths,
// preset lists and descriptions. Module and chip names are the base map's.
map_data liion_family_map();

}  // namespace tarvic::maps
