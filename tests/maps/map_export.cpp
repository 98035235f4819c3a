/*
 * Turns one register-map module into JSON lines. export_module looks the module up by name, then
 * writes one object per entry, one per format and one per constant, in that order, each ended by a
 * newline. The line builders join fields in a fixed key order, using json_string for every text
 * and json_value or json_real for every number, so numbers always come out in the same text form.
 * Format points are evaluated against the module's real constants, which are read once before the
 * format loop.
 */
#include "map_export.h"

#include <charconv>
#include <cstdio>
#include <ostream>
#include <string>
#include <system_error>

#include "engine/point_expression.h"
#include "maps/board_io_tarvic_base.h"
#include "maps/variants.h"

namespace tarvic::map_export {

namespace {

// A whole value prints as an integer with no ".0", so 1 gives "1"; any other value goes through
// json_real, so 0.01 gives "0.01".
std::string json_value(const value& v) {
    return v.is_whole() ? std::to_string(v.whole()) : json_real(v.real());
}

std::string json_bool(bool flag) {
    return flag ? "true" : "false";
}

std::string entry_line(const map_entry& e) {
    std::string presets;
    for (const preset& p : e.presets) {
        // Each preset becomes a two-item array [name, value]. The separator goes before every item
        // but the first, so an empty list yields "[]", as in the base map's first entry.
        presets += (presets.empty() ? "" : ", ") + std::string("[") + json_string(p.name) + ", " +
                   std::to_string(p.value) + "]";
    }
    std::string formats;
    for (const std::string& f : e.allowed_formats) {
        formats += (formats.empty() ? "" : ", ") + json_string(f);
    }
    // Keys are written in this fixed order, and the tests compare whole lines, so reordering the
    // keys changes every expected line.
    return "{\"kind\": \"entry\", \"name\": " + json_string(e.name) +
           ", \"command_code\": " + std::to_string(e.command_code) +
           ", \"size\": " + std::to_string(e.size) + ", \"offset\": " + std::to_string(e.offset) +
           ", \"readable\": " + json_bool(e.readable) + ", \"writable\": " + json_bool(e.writable) +
           ", \"read_presets_enabled\": " + json_bool(e.read_presets_enabled) + ", \"presets\": [" +
           presets + "], \"allowed_formats\": [" + formats +
           "], \"active_format\": " + json_string(e.active_format) +
           ", \"category\": " + json_string(e.category) + ", \"help\": " + json_string(e.help) +
           "}";
}

std::string format_line(const named_format& f, const std::map<std::string, double>& constants) {
    std::string points;
    // Both sides of a point are expressions evaluated with the module's constants, so a point
    // prints as the numbers it yields now, whole or real.
    for (const auto& [raw, real] : f.record.points) {
        points += (points.empty() ? "" : ", ") + std::string("[") +
                  json_value(evaluate_point_expression(raw, constants)) + ", " +
                  json_value(evaluate_point_expression(real, constants)) + "]";
    }
    return "{\"kind\": \"format\", \"name\": " + json_string(f.name) +
           ", \"units\": " + json_string(f.record.transformed_units) +
           ", \"signed\": " + json_bool(f.record.is_signed) +
           ", \"description\": " + json_string(f.record.description) + ", \"points\": [" + points +
           "]}";
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string json_real(double real) {
    // The shortest round-trip digits in scientific form, "d.ddde[+-]x", laid out again.
    char buffer[64];
    // std::to_chars with a format but no precision gives the shortest digits that read back as the
    // same double, so 123456.5 becomes "1.234565e+05".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific);
    const std::string sci(buffer, result.ptr);
    const std::size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    // The sign and the decimal point are stripped, so digits holds only the significant digits,
    // "1234565", and exponent 5 says where the point belongs.
    std::string digits = sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    std::erase(digits, '.');
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string text;
    // Exponents from -4 to 15 print in plain form. Outside that range the exponent keeps at least
    // two digits, so 1.2e-7 prints "1.2e-07" and 1e16 prints "1e+16".
    if (exponent < -4 || exponent >= 16) {
        text = digits.substr(0, 1);
        if (digits.size() > 1) {
            text += "." + digits.substr(1);
        }
        const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
        text += std::string(exponent < 0 ? "e-" : "e+") + (power.size() < 2 ? "0" : "") + power;
    } else if (exponent < 0) {
        // For a negative exponent, -exponent-1 zeros follow "0.". For example, 0.05 has digits "5"
        // and exponent -2, giving "0.05".
        text = "0." + std::string(-exponent - 1, '0') + digits;
    } else {
        const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
        // When all digits lie left of the point, they are padded with zeros and ".0" is added, so
        // "6e+00" gives "6.0" and 0.0 gives "0.0". Otherwise the point goes after exponent+1
        // digits, so 123456.5 gives "123456.5".
        if (digits.size() <= whole_digits) {
            text = digits + std::string(whole_digits - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, whole_digits) + "." + digits.substr(whole_digits);
        }
    }
    return (negative ? "-" : "") + text;
}

namespace {

// The edition table's modules, and the older base map beside them.
std::shared_ptr<map_module> find_module(std::string_view module_name) {
    // The older base map's name is checked before the edition table. Any other name goes to
    // variants::find_module, and a null result there is what export_module reports as unknown.
    if (module_name == maps::older_base_module_name) {
        return maps::older_base_module();
    }
    return variants::find_module(module_name);
}

}  // namespace

int export_module(std::string_view module_name, std::ostream& out, std::ostream& err) {
    const std::shared_ptr<map_module> module = find_module(module_name);
    if (!module) {
        // An unknown name writes nothing to out. The message lists every edition-table name and
        // then the older base map's name, and code 2 matches the code main gives for a wrong call.
        err << "map_export: unknown module '" << module_name << "'; known modules:";
        for (const std::string& name : variants::module_names()) {
            err << " " << name;
        }
        err << " " << maps::older_base_module_name << "\n";
        return 2;
    }
    for (const std::string& name : module->entry_names()) {
        out << entry_line(*module->entry(name)) << "\n";
    }
    // The constants are read once and shared by every format line, so all points see the same
    // values.
    const std::map<std::string, double> constants = module->real_constants();
    for (const named_format& f : module->xml_formats()) {
        out << format_line(f, constants) << "\n";
    }
    // Constants print through json_value, so a real such as RSNSI prints 0.01 while a whole
    // constant prints as an integer.
    for (const auto& [name, v] : module->constants()) {
        out << "{\"kind\": \"constant\", \"name\": " << json_string(name)
            << ", \"value\": " << json_value(v) << "}\n";
    }
    return 0;
}

}  // namespace tarvic::map_export
