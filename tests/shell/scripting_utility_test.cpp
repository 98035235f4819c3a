// The scripting utilities: time-span texts, file names from the date and time, the number test
// and the range of reals.

#include "shell/scripting_utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace tarvic {
namespace {

using namespace scripting_utility;

// 2026-03-07 14:25:01 local time.
wall_clock::time_point local_moment() {
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 2 is March.
    parts.tm_mon = 2;
    parts.tm_mday = 7;
    parts.tm_hour = 14;
    parts.tm_min = 25;
    parts.tm_sec = 1;
    // -1 lets mktime decide whether daylight saving applies, so the moment is this local wall time
    // in any season.
    parts.tm_isdst = -1;
    return wall_clock::from_time_t(std::mktime(&parts));
}

// Hours and minutes appear only when the span strictly exceeds them, so 3600 stays 60 minutes and
// 60 stays in seconds. Each unit is singular at 1, seconds keep two places (0.999 shows as 1.00),
// and negative spans are shown in seconds alone.
TEST(ScriptingUtility, FormatTimeNamesHoursAndMinutesOnlyAboveThem) {
    const std::vector<std::pair<double, std::string>> cases = {
        {3725, "1 hour, 2 minutes, 5.00 seconds"},
        {3600, "60 minutes, 0.00 seconds"},
        {60, "60.00 seconds"},
        {61, "1 minute, 1.00 second"},
        {3661, "1 hour, 1 minute, 1.00 second"},
        {7322.5, "2 hours, 2 minutes, 2.50 seconds"},
        {0.999, "1.00 second"},
        {0, "0.00 seconds"},
        {-5, "-5.00 seconds"},
        {-4000, "-4000.00 seconds"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(format_time(seconds), text) << seconds;
    }
}

TEST(ScriptingUtility, FloatRangeAddsTheStepToTheRoundedValue) {
    // Each value is the previous rounded value plus step.
    EXPECT_EQ(float_range(0, 0.3, 0.1), (std::vector<double>{0.0, 0.1, 0.2}));
    EXPECT_EQ(float_range(1, 2, 0.25, 2), (std::vector<double>{1.0, 1.25, 1.5, 1.75, 2.0}));
    // Rounding 0.05 half away from zero at one place gives 0.1, so the list starts there.
    EXPECT_EQ(float_range(0.05, 0.3, 0.1), (std::vector<double>{0.1, 0.2}));  // half away from 0
    // At one place, -0.25 rounds to -0.3.
    EXPECT_EQ(float_range(-0.25, 0, 0.25, 1), (std::vector<double>{-0.3, 0.0}));
    // A start above stop gives an empty list, not an error.
    EXPECT_TRUE(float_range(1, 0, 0.1).empty());
}

TEST(ScriptingUtility, FloatRangeRefusesAListThatWouldNeverEnd) {
    const std::vector<std::tuple<double, double, double, int>> endless = {
        {0, 1, 0, 1}, {0, 1, -0.1, 1}, {0, 1, 0.01, 1}, {0, INFINITY, 1, 1}, {NAN, 1, 0.1, 1}};
    for (const auto& [start, stop, step, places] : endless) {
        EXPECT_THROW(float_range(start, stop, step, places), std::invalid_argument)
            << start << " " << stop << " " << step;
    }
}

TEST(ScriptingUtility, FileNamesCarryTheLocalDateAndTime) {
    const auto at = local_moment();
    // A two-digit year, then month, day, hour, minute and second, run together.
    EXPECT_EQ(get_date_time_string(at), "260307142501");
    // Parts are joined with underscores. An empty folder, suffix or extension adds nothing, and a
    // backslash follows the folder only when it lacks one.
    EXPECT_EQ(build_filename("soak", "", "", "", at), "soak_260307_142501");
    EXPECT_EQ(build_filename("soak", "C:\\logs", "hot", ".csv", at),
              "C:\\logs\\soak_hot_260307_142501.csv");
    EXPECT_EQ(build_filename("soak", "C:\\logs\\", "", ".csv", at),
              "C:\\logs\\soak_260307_142501.csv");
    // The script's name, without its folder and last three characters, takes the place of the base
    // name.
    EXPECT_EQ(build_filename_from_script("C:\\scripts\\soak_test.py", "out", "", ".txt", at),
              "out\\soak_test_260307_142501.txt");
}

// Only the text after the last slash or backslash counts, and it loses three characters whatever
// they are; shorter or empty names give an empty text.
TEST(ScriptingUtility, GetFilenameDropsTheLastThreeCharactersOfTheLastComponent) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\scripts\\run.py", "run"},
        {"/home/me/run.py", "run"},
        {"run.py", "run"},
        {"ab", ""},
        {"dir/", ""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(get_filename(path), name) << path;
    }
}

// Underscores count only singly between digits, within the exponent too. A single character with a
// numeric value counts, but not when mixed with digits. Hexadecimal, a decimal comma and the empty
// text fail.
TEST(ScriptingUtility, IsNumberTakesRealsTheirTextsAndSingleNumericCharacters) {
    const std::vector<std::pair<value, bool>> cases = {
        {value(3), true},
        {value(2.5), true},
        {value(" -1.5e3 "), true},
        {value(".5"), true},
        {value("1_000"), true},
        {value("inf"), true},
        {value("-NaN"), true},
        {value("\u00BD"), true},  // one half
        {value("\u2167"), true},  // Roman numeral eight
        {value("7"), true},
        {value(std::string(200000, '7')), true},  // a long text is read, not recursed into
        {value("1_0e1_0"), true},
        {value("1."), true},
        {value("1__0"), false},
        {value("1_"), false},
        {value("."), false},
        {value("1e"), false},
        {value("_1"), false},
        {value("0x10"), false},
        {value("1,5"), false},
        {value("12\u00BD"), false},
        {value("a"), false},
        {value(""), false},
        {value(), false},
    };
    for (const auto& [v, expected] : cases) {
        // The text is cut to 20 characters, so the 200000-digit case keeps failure messages short.
        EXPECT_EQ(is_number(v), expected) << to_text(v).substr(0, 20);
    }
}

}  // namespace
}  // namespace tarvic
