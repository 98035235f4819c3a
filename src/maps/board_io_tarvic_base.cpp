#include "maps/board_io_tarvic_base.h"

#include "maps/families.h"
#include "maps/help_text.h"

namespace tarvic::maps {

// The help texts stay those of the base map, which list no presets for a True/False flag anyway.
map_data older_base_map() {
    map_data map = base_map();
    map.module_name = older_base_module_name;
    map.format_whole_numbers_only = true;
    for (map_entry& entry : map.entries) {
        if (entry.presets == true_false_presets()) {
            entry.presets.clear();
        }
    }
    return map;
}

std::shared_ptr<map_module> older_base_module() {
    static const std::shared_ptr<map_module> module =
        std::make_shared<map_module>(older_base_map());
    return module;
}

}  // namespace tarvic::maps
