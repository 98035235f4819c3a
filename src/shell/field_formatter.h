#pragma once
// How the main window sees one bit field of the Dashboard and JEITA tabs: its default format,
// the conversions between raw values and what the pages show or take, and its tooltip. Built
// once per field and pass and reused for every batch; it never touches the board.

#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "engine/tarvic.h"
#include "engine/value.h"

namespace tarvic {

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
    // A value beyond what the field holds is clamped to its nearest end, with a warning on the
    // console.
    value unformat(const std::string& text, bool use_presets) const;
    // As unformat, but the warning that the value had to be clamped comes back with the raw value
    // (empty when it fits) instead of being printed.
    Tarvic::unformat_result unformat_checked(const std::string& text, bool use_presets) const;
    // The unit of the default format ("V", "°C"); empty without one.
    std::string units() const;
    // The lowest and highest number the field shows, without presets, over the ends of its raw
    // values (for a signed format, both sides of zero); absent when it shows no number there.
    std::optional<std::pair<double, double>> shown_range() const;
    // The lowest and highest value of the default format's point table (a thermistor curve from
    // -40 to 150 °C): beyond them a conversion only carries the table's ends on. Absent for a
    // field without a point format.
    std::optional<std::pair<double, double>> table_span() const;

    // Rich text: the name, the help text, the presets and the category.
    QString tooltip() const;

  private:
    const Tarvic& chip_;
    std::string name_;
};

// Fields shown by their preset names on the Dashboard and JEITA tabs (the NTC reading by its
// preset only for the code of an open thermistor, as a temperature otherwise).
bool shown_with_presets(const std::string& name);

}  // namespace tarvic
