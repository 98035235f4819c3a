/*
 * Holds the process-wide set of register-map modules, keyed by module name and built on the first
 * call to modules() from the base map and the three family lists. add_family throws logic_error
 * for a map whose name is not in the fixed table or that appears twice. Lookups by module name, by
 * edition code, and the name listing all read that one map. module_names follows the order of the
 * fixed table, not the alphabetical order of the std::map.
 */
#include "maps/variants.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "maps/families.h"

namespace tarvic::variants {

namespace {

constexpr std::string_view base_module_name = "Tarvic_BASE";
constexpr std::string_view module_prefix = "Tarvic_";

// Every module the application can select: the base map, then the editions by family.
constexpr std::array<std::string_view, 19> table = {
    base_module_name, "Tarvic_KP0",  "Tarvic_KP1",  "Tarvic_KP2",  "Tarvic_KP3",
    "Tarvic_KP0X",    "Tarvic_KP1X", "Tarvic_KP2X", "Tarvic_KP3X", "Tarvic_WQ0",
    "Tarvic_WQ1",     "Tarvic_WQ2",  "Tarvic_WQ0X", "Tarvic_WQ1X", "Tarvic_WQ2X",
    "Tarvic_YR0",     "Tarvic_YR1",  "Tarvic_YR0X", "Tarvic_YR1X",
};

// Linear search over the table's 19 names.
bool in_table(std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

using module_map = std::map<std::string, std::shared_ptr<map_module>, std::less<>>;

void add_family(module_map& modules, std::vector<map_data> maps) {
    for (map_data& data : maps) {
        if (!in_table(data.module_name)) {
            throw std::logic_error("map " + data.module_name + " has no row in the edition table");
        }
        // Copied before data is moved into the module below, so the key and the error message
        // never read a moved-from string.
        const std::string name = data.module_name;
        if (!modules.emplace(name, std::make_shared<map_module>(std::move(data))).second) {
            throw std::logic_error("map " + name + " is defined twice");
        }
    }
}

// Built once, on first use, by whichever thread comes first; the others wait for it.
const module_map& modules() {
    // If add_family throws, the static stays uninitialized and the next call to modules() tries to
    // build it again.
    static const module_map built = [] {
        module_map modules;
        std::vector<map_data> base;
        base.push_back(maps::base_map());
        add_family(modules, std::move(base));
        add_family(modules, maps::liion_maps());
        add_family(modules, maps::lifepo4_maps());
        add_family(modules, maps::lead_acid_maps());
        return modules;
    }();
    return built;
}

}  // namespace

std::shared_ptr<map_module> find_module(std::string_view module_name) {
    const auto found = modules().find(module_name);
    return found == modules().end() ? nullptr : found->second;
}

std::shared_ptr<map_module> module_for_edition(std::string_view edition_code) {
    const std::string name = std::string(module_prefix) + std::string(edition_code);
    // "KP0" becomes "Tarvic_KP0" and is looked up. "BASE" forms the base name and is refused.
    // Codes missing from the table return before modules() is touched, so they never trigger the
    // build.
    if (name == base_module_name || !in_table(name)) {
        return nullptr;
    }
    return find_module(name);
}

std::vector<std::string> module_names() {
    std::vector<std::string> names;
    for (std::string_view name : table) {
        // A table name whose family produced no map is left out.
        if (modules().contains(name)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace tarvic::variants
