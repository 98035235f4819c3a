#include "maps/families.h"

namespace tarvic::maps {

std::vector<map_data> liion_maps() {
    return {};
}

}  // namespace tarvic::maps
