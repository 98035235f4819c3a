#pragma once
// How a register-browser widget that stands for one bit field sees that field: its name, formats,
// presets, category, help text and units, and the conversions between raw values and what the
// user reads or types. It holds no value and does no bus traffic: every conversion runs the chip
// object's own rules on the calling (GUI) thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/map_data.h"
#include "engine/tarvic.h"
#include "engine/value.h"

namespace tarvic {

// A format name, or absent for raw values.
using format_name = std::optional<std::string>;

// A typed text read the way the write paths read it: a whole number when it is one, else a real
// number when it is a decimal (an infinity when it is too large for one), else the text itself.
value read_typed_value(const std::string& typed);

class channel_wrapper {
  public:
    // The chip object must outlive the wrapper; the entry is looked up by name on every use, so
    // changes to the shared register map are always seen.
    channel_wrapper(const Tarvic& chip, std::string name);

    const std::string& get_name() const { return name_; }
    const Tarvic& chip() const { return chip_; }
    std::string get_description() const;
    std::vector<std::string> get_formats() const;
    // The active format, or the first allowed one when the active one is "None"; absent when the
    // field allows no formats.
    format_name get_default_format() const;
    std::vector<preset> get_presets() const;
    std::string get_category() const;
    int get_size() const;
    bool is_writable() const;
    bool is_signed_format(const format_name& format) const;

    // Units of the named format; empty for an absent format or any spelling of "none".
    std::string get_units(const format_name& format) const;
    // The lowest and highest value that the field shows in the format, as format() shows it
    // without presets; an absent format gives the raw counts. Absent when it shows no number.
    std::optional<std::pair<value, value>> shown_range(const format_name& format) const;
    // Raw value to what the user reads. An absent format shows the raw value.
    value format(const value& data, const format_name& format, bool use_presets) const;
    // What the user typed to a raw value. An absent format reads numbers as raw counts.
    value unformat(const value& data, const format_name& format, bool use_presets) const;
    // As unformat, but a value that had to be clamped to fit the field is reported in the
    // result's warning instead of being printed.
    Tarvic::unformat_result unformat_checked(const value& data, const format_name& format,
                                             bool use_presets) const;

  protected:
    std::shared_ptr<const map_entry> entry() const { return chip_.entry(name_); }

  private:
    const Tarvic& chip_;
    std::string name_;
};

}  // namespace tarvic
