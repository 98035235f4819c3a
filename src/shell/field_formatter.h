#pragma once
// How the main window sees one bit field of the Dashboard and JEITA tabs: its default format,
// the conversions between raw values and what the pages show or take, and its tooltip. Built
// once per field and pass and reused for every batch; it never touches the board.

#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "engine/value.h"

namespace tarvic {

class Tarvic;

class field_formatter {
  public:
    // Fails with the engine's lookup_error when the name is no entry of the chip's map.
    field_formatter(const Tarvic& chip, std::string name);

    const std::string& get_name() const { return name_; }
    // The entry's active format, or its first allowed one when that is "None"; absent when the
    // entry allows no format.
    std::optional<std::string> get_default_format() const;

    // Raw to shown, through the default format; with presets, a matching value shows its name.
    value format(const value& raw, bool use_presets) const;
    // Typed text to raw, through the default format; with presets, a preset name gives its value.
    value unformat(const std::string& text, bool use_presets) const;
    // The lowest and highest number the field shows, without presets, over the ends of its raw
    // values (for a signed format, both sides of zero); absent when it shows no number there.
    std::optional<std::pair<double, double>> shown_range() const;

    // Rich text: the name, the help text, the presets and the category.
    QString tooltip() const;

  private:
    const Tarvic& chip_;
    std::string name_;
};

// Fields shown by their preset names on the Dashboard and JEITA tabs.
bool shown_with_presets(const std::string& name);

}  // namespace tarvic
