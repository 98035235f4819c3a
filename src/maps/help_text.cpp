/*
 * Builds the tooltip text of one map entry. compose_help returns a whole register's description as
 * it is. For a bit field it adds a size-and-access bracket and then the lines from detail_lines:
 * one per preset, unless the presets equal the plain True/False pair, and then one per allowed
 * format, looked up by name in the map's formats. A preset line takes the note of the same name
 * when there is one.
 */
#include "maps/help_text.h"

#include <algorithm>
#include <stdexcept>

namespace tarvic::maps {

namespace {

// The word "bit" is singular only for size exactly 1: size 16 and writable gives " (16 bits,
// R/W)", and size 1 read-only gives " (1 bit, Read Only)".
std::string size_and_access(const map_entry& entry) {
    std::string text = " (" + std::to_string(entry.size) + (entry.size == 1 ? " bit, " : " bits, ");
    text += entry.writable ? "R/W)" : "Read Only)";
    return text;
}

// A linear search by name. `entry` only feeds the error message. The returned reference points
// into `formats` and is valid only while that vector lives.
const format_record& find_format(const std::vector<named_format>& formats, const map_entry& entry,
                                 const std::string& name) {
    auto found = std::find_if(formats.begin(), formats.end(),
                              [&](const named_format& f) { return f.name == name; });
    if (found == formats.end()) {
        throw std::invalid_argument("format " + name + " of entry " + entry.name +
                                    " is not defined in the map");
    }
    return found->record;
}

// With no note, preset c_over_10 with value 2184 gives "Preset 'c_over_10': 2184". If a note has
// the same name, a tab, a blank and the note follow; the first matching note wins.
std::string preset_line(const preset& p, const preset_notes& notes) {
    std::string line = "Preset '" + p.name + "': " + std::to_string(p.value);
    auto note =
        std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n.first == p.name; });
    if (note != notes.end()) {
        line += "\t " + note->second;
    }
    return line;
}

std::vector<std::string> detail_lines(const map_entry& entry,
                                      const std::vector<named_format>& formats,
                                      const preset_notes& notes) {
    std::vector<std::string> lines;
    // The vectors are compared element by element, so only exactly True 1 then False 0 is skipped.
    // Another order, or any extra preset, still gets lines.
    if (entry.presets != true_false_presets()) {
        for (const preset& p : entry.presets) {
            lines.push_back(preset_line(p, notes));
        }
    }
    // Format lines follow the order of allowed_formats. An unknown name throws from find_format
    // and ends compose_help.
    for (const std::string& name : entry.allowed_formats) {
        lines.push_back("Format: " + name + "\t" + find_format(formats, entry, name).description);
    }
    return lines;
}

}  // namespace

const std::vector<preset>& true_false_presets() {
    // Built once on the first call; every caller gets the same object.
    static const std::vector<preset> pair{{"True", 1}, {"False", 0}};
    return pair;
}

bool is_whole_register(const map_entry& entry) {
    // The match is case-sensitive, so a name ending in "_reg" counts as a bit field.
    return std::string_view(entry.name).ends_with("_REG");
}

std::string compose_help(const map_entry& entry, std::string_view description,
                         const std::vector<named_format>& formats, const preset_notes& notes) {
    std::string text(description);
    // A whole register gets no bracket and no preset or format lines, even if its entry holds
    // some.
    if (is_whole_register(entry)) {
        return text;
    }
    text += size_and_access(entry);
    const std::vector<std::string> lines = detail_lines(entry, formats, notes);
    // With no detail lines the text ends in one newline, e.g. "... (1 bit, R/W)\n".
    if (lines.empty()) {
        return text + "\n";
    }
    // This newline and the newline before the first line make a blank line. The text then ends
    // without a trailing newline.
    text += "\n";
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return text;
}

}  // namespace tarvic::maps
