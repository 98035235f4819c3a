#pragma once
// map_export: one register-map module as JSON lines, for comparing maps outside the program.
// One object per line: every entry, then every format with its points evaluated at the current
// constants, then every constant.

#include <iosfwd>
#include <string>
#include <string_view>

namespace tarvic::map_export {

// A JSON string literal: quotes, backslashes and control characters escaped, UTF-8 passed through.
std::string json_string(std::string_view text);

// A JSON number as Python writes a float: the shortest text that reads back as the same double,
// with ".0" when it would look whole, and an exponent below 1e-4 and from 1e16 on.
std::string json_real(double real);

// Writes the module's lines to `out` and returns 0; for a module that neither the edition table
// nor the older base map ("board_io.Tarvic_BASE") is, writes a message to `err` and returns 2.
int export_module(std::string_view module_name, std::ostream& out, std::ostream& err);

}  // namespace tarvic::map_export
