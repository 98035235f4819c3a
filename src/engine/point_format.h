#pragma once
// Built formats: the pair of conversions between raw field values and real units that a format
// record's point table defines, and the identity format "None".

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/map_data.h"
#include "engine/value.h"

namespace tarvic {

using conversion = std::function<value(const value&)>;

struct built_format {
    conversion format;    // raw -> shown
    conversion unformat;  // given -> raw
    std::optional<std::string> description;
    bool is_signed = false;
    std::string units;
};

// Format name -> built format; a set is never changed once published, only replaced whole.
using formatter_table = std::unordered_map<std::string, built_format>;

// The identity format: both conversions give their argument back.
built_format identity_format();

// One conversion of a point table, direction "format" (raw -> real, absent stays absent) or
// "unformat" (real -> raw whole number, halves rounded away from zero). The expressions are
// evaluated now, with the constants as the only names; a table that the interpolator refuses
// builds, and then fails at every conversion with the interpolator's error.
conversion transform_from_points(const std::vector<std::string>& raw_expressions,
                                 const std::vector<std::string>& real_expressions,
                                 const std::string& direction,
                                 const std::map<std::string, double>& constants);

// Both conversions of a record, with its signed flag, description and units.
built_format build_point_format(const format_record& record,
                                const std::map<std::string, double>& constants);

// The table after a rebuild: `previous` (which keeps formats made by create_format under names
// of their own), then "None" and every record's format replaced. Fails, changing nothing, when
// any expression fails.
formatter_table rebuild_formatters(const formatter_table& previous,
                                   const std::vector<named_format>& records,
                                   const std::map<std::string, double>& constants);

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3). The result is a whole number when it fits
// comfortably in 64 bits, otherwise the rounded real itself (huge or infinite), which the
// clamping of the caller then treats like any other out-of-range value. Not-a-number fails.
value round_half_away(double real);

}  // namespace tarvic
