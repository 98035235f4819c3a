/*
 * Turns a span of seconds into hours, minutes and seconds text, builds dated file names from a
 * folder, a test name and the local time, tests whether a value or its text reads as a number, and
 * lists stepped reals rounded to a set number of decimals. format_time takes off hours and then
 * minutes with whole_units, which shrinks the span it is given in place, so only the remainder is
 * formatted as seconds. is_number tries the value's own kind first, then three readings of its
 * text in turn.
 */
#include "shell/scripting_utility.h"

#include <QList>
#include <QString>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/text.h"
#include "core/timestamp.h"

namespace tarvic::scripting_utility {

namespace {

// Rounds as printf does: 59.999 shows as "60.00", which format_time prints as seconds, because it
// tests the unrounded 59.999 against 60.
std::string two_decimals(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// Takes the whole units of `per` seconds out of `seconds` and names them.
std::string whole_units(double& seconds, double per, const char* unit) {
    // The count is truncated toward zero and fmod leaves the remainder: 3725.5 with per 3600 gives
    // "1 hour, " and leaves 125.5 for the minutes.
    const auto count = static_cast<long long>(seconds / per);
    seconds = std::fmod(seconds, per);
    return std::to_string(count) + " " + unit + (count > 1 ? "s" : "") + ", ";
}

// Infinity and not-a-number in their written forms, as a real-number reader takes them.
bool is_special_real(std::string text) {
    // Only one leading sign is dropped, so "-inf" and "+NaN" pass but "--inf" does not.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.erase(0, 1);
    }
    // Goes through unsigned char so that a byte above 127 never reaches tolower as a negative
    // value.
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text == "inf" || text == "infinity" || text == "nan";
}

bool is_numeric_character(const std::string& text) {
    const QString chars = QString::fromStdString(text);
    // Counted in code points, so a character outside the basic plane is still one element here.
    const auto code_points = chars.toUcs4();
    if (code_points.size() != 1) {
        return false;
    }
    switch (QChar::category(code_points.front())) {
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string format_time(double seconds) {
    std::string text;
    // Strictly above: exactly 3600 skips hours and reaches minutes as 3600, and a negative span
    // skips both tests.
    if (seconds > 3600) {
        text += whole_units(seconds, 3600, "hour");
    }
    if (seconds > 60) {
        text += whole_units(seconds, 60, "minute");
    }
    // The singular is chosen from the shown text, not the value, so 0.999 reads "1.00 second".
    const std::string shown = two_decimals(seconds);
    return text + shown + " second" + (shown == "1.00" ? "" : "s");
}

std::string get_filename(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // Three characters are cut whatever they are: "run.py" gives "run", and a name of three
    // characters or fewer gives an empty test name.
    return last.size() > 3 ? last.substr(0, last.size() - 3) : std::string();
}

std::string get_date_time_string(wall_clock::time_point now) {
    return local_time_text(now, "%y%m%d%H%M%S");
}

std::string build_filename(const std::string& test_name, const std::string& folder,
                           const std::string& other, const std::string& extension,
                           wall_clock::time_point now) {
    std::string name = folder;
    // An empty folder adds no separator, and a folder ending in "/" still gets a backslash after
    // it.
    if (!name.empty() && name.back() != '\\') {
        name += '\\';
    }
    name += test_name;
    if (!other.empty()) {
        name += "_" + other;
    }
    return name + local_time_text(now, "_%y%m%d_%H%M%S") + extension;
}

std::string build_filename_from_script(const std::string& script_path, const std::string& folder,
                                       const std::string& other, const std::string& extension,
                                       wall_clock::time_point now) {
    return build_filename(get_filename(script_path), folder, other, extension, now);
}

bool is_number(const value& v) {
    if (v.is_number()) {
        return true;
    }
    if (!v.is_text()) {
        return false;
    }
    // The single-character test gets the untrimmed text, so blanks around a character make it more
    // than one code point there.
    const std::string text = trimmed(v.text());
    return is_special_real(text) || is_decimal_text(text, digit_grouping::underscores) ||
           is_numeric_character(v.text());
}

std::vector<double> float_range(double start, double stop, double step, int places) {
    // Only builds the exception, so each check below throws one that names all three arguments.
    auto endless = [&](const std::string& why) {
        return std::invalid_argument("float_range from " + real_text(start) + " to " +
                                     real_text(stop) + " by " + real_text(step) + ": " + why);
    };
    if (!std::isfinite(start) || !std::isfinite(stop)) {
        throw endless("start and stop must be finite");
    }
    // Negated so that a NaN step counts as not positive; a start above stop returns an empty list
    // whatever the step.
    if (!(start > stop) && !(step > 0)) {
        throw endless("the step must be more than 0");
    }
    // With places 1 the scale is 10; std::round halves away from zero, so 0.25 becomes 0.3 and
    // -0.25 becomes -0.3.
    const double scale = std::pow(10.0, places);
    std::vector<double> values;
    // A value equal to stop is kept: 0 to 1 by 0.5 gives 0, 0.5 and 1.
    for (double next = start; !(next > stop);) {
        const double rounded = std::round(next * scale) / scale;
        // A step below half the last decimal place is rounded away, and the list would not end.
        if (!values.empty() && !(rounded > values.back())) {
            // With places 1 and step 0.04, 0 is kept, then 0.04 rounds to 0 again and this throws.
            throw endless("the step is lost when rounding to " + std::to_string(places) +
                          " decimals");
        }
        values.push_back(rounded);
        next = rounded + step;
    }
    return values;
}

}  // namespace tarvic::scripting_utility
