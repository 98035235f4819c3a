// Formats of the LiFePO4 map: the base map's conversions for the board and for LiFePO4 cells, in
// the base map's order. Battery voltage, battery resistance and charge-voltage values are per
// cell; the battery's value is the value times cell_count.

#include <string_view>

#include "maps/base_map.h"
#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps::lifepo4 {

std::vector<named_format> formats() {
    std::vector<named_format> list;
    for (std::string_view name :
         {"iinlim", "vcharge_life", "vabsorb_life_delta", "vin_uvcl", "icharge", "vbat_format",
          "ibat_format", "vout_format", "vin_format", "iin_format", "bsr_format", "die_temp_format",
          "NTCS0402E3103FLT"}) {
        list.push_back(base_format(name));
    }
    return list;
}

}  // namespace tarvic::maps::lifepo4
