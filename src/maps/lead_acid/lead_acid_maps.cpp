#include "maps/families.h"

namespace tarvic::maps {

std::vector<map_data> lead_acid_maps() {
    return {};
}

}  // namespace tarvic::maps
