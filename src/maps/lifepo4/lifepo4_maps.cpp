#include "maps/families.h"

namespace tarvic::maps {

std::vector<map_data> lifepo4_maps() {
    return {};
}

}  // namespace tarvic::maps
