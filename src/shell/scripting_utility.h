#pragma once
// Small operations for scripts: a text for a time span, file names built from the date and time,
// a number test and a range of real numbers. The application itself uses only format_time, for
// the data logger's countdown.

#include <chrono>
#include <string>
#include <vector>

#include "engine/value.h"

namespace tarvic::scripting_utility {

using wall_clock = std::chrono::system_clock;

// The span as "{h} hour[s], {m} minute[s], {s:.2f} second[s]": hours only above 3600 s, minutes
// only above 60 s of what remains (so 3600 s read "60 minutes, 0.00 seconds"), "second" singular
// exactly when the seconds show as 1.00. A negative span gives only its seconds, with the sign.
std::string format_time(double seconds);

// The path's last component (after the last "/" or "\") without its last three characters.
std::string get_filename(const std::string& path);

// The local date and time as twelve digits: yymmddHHMMSS.
std::string get_date_time_string(wall_clock::time_point now = wall_clock::now());

// {folder\}{test_name}{_other}_{yymmdd}_{HHMMSS}{extension}; a backslash is appended to a folder
// that does not end with one.
std::string build_filename(const std::string& test_name, const std::string& folder = "",
                           const std::string& other = "", const std::string& extension = "",
                           wall_clock::time_point now = wall_clock::now());

// build_filename with get_filename of the script path as the test name.
std::string build_filename_from_script(const std::string& script_path,
                                       const std::string& folder = "",
                                       const std::string& other = "",
                                       const std::string& extension = "",
                                       wall_clock::time_point now = wall_clock::now());

// True for a number, for a text that reads as a real number (blanks around it, "inf", "nan"
// and digit groups joined by "_" allowed), and for a single character that Unicode classes as a
// number (a digit, a letter number such as a Roman numeral, or another number such as a
// fraction); false otherwise.
bool is_number(const value& v);

// start, rounded to `places` decimals (half away from zero), then that rounded value plus step,
// and so on while the value is not above stop. The step is added to the rounded value, so the
// rounding of one value never carries into the next test: 0 to 0.3 by 0.1 gives 0.0, 0.1 and
// 0.2, because 0.2 + 0.1 lies just above 0.3. A step that is not positive while start is not
// above stop, a start or stop that is not finite, or a step lost in the rounding would never
// end the list: std::invalid_argument.
std::vector<double> float_range(double start, double stop, double step, int places = 1);

}  // namespace tarvic::scripting_utility
