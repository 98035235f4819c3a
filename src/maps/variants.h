#pragma once
// The edition table: a fixed, compiled table from module name ("Tarvic_BASE", "Tarvic_KP0", ...)
// to its register-map module. Each module is built once, on first use of the table, and lives
// for the whole process, shared by every chip object built on it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/map_module.h"

namespace tarvic::variants {

// The module of that name; nullptr when the table holds no such module.
std::shared_ptr<map_module> find_module(std::string_view module_name);

// The module of an edition code that the board reports ("KP0", "WQ1X"): "Tarvic_" followed by
// the code. nullptr for anything that is not one of the table's edition codes (the base map is
// no edition).
std::shared_ptr<map_module> module_for_edition(std::string_view edition_code);

// The module names of the table whose maps exist, in table order.
std::vector<std::string> module_names();

}  // namespace tarvic::variants
