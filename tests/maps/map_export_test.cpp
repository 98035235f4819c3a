// map_export: JSON texts, the lines of the base map, and the exit code for an unknown module.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "map_export.h"

namespace tarvic::map_export {
namespace {

TEST(MapExport, JsonStrings) {
    EXPECT_EQ(json_string("plain"), "\"plain\"");
    EXPECT_EQ(json_string("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
    EXPECT_EQ(json_string("x\ny\tz\r\x01"), "\"x\\ny\\tz\\r\\u0001\"");
    EXPECT_EQ(json_string("Ω °C µ"), "\"Ω °C µ\"");
}

TEST(MapExport, JsonReals) {
    struct example {
        double real;
        const char* text;
    };
    // Cases sit on each side of the exponent limits: 0.0001 is still plain while 1e-05 is not, and
    // 1e16 is the first whole number in exponent form. 0.1 + 0.2 shows that all 17 digits are kept
    // when fewer would not read back as the same double.
    const example examples[] = {
        {6.0, "6.0"},        {0.05, "0.05"},         {-264.4, "-264.4"},
        {0.0, "0.0"},        {1e-05, "1e-05"},       {0.0001, "0.0001"},
        {1e16, "1e+16"},     {123456.5, "123456.5"}, {0.1 + 0.2, "0.30000000000000004"},
        {1.2e-7, "1.2e-07"}, {-1.5e20, "-1.5e+20"},
    };
    for (const example& e : examples) {
        EXPECT_EQ(json_real(e.real), e.text);
    }
}

TEST(MapExport, BaseMapLines) {
    std::ostringstream out, err;
    ASSERT_EQ(export_module("Tarvic_BASE", out, err), 0);
    EXPECT_EQ(err.str(), "");
    std::istringstream lines(out.str());
    std::string line;
    int entries = 0, formats = 0, constants = 0;
    std::string first, bsr_format, rsnsi;
    // Every line is sorted by its leading kind, and a line of any other shape fails the test, so
    // the three counts cover the whole output.
    while (std::getline(lines, line)) {
        if (line.starts_with("{\"kind\": \"entry\"")) {
            // The post-increment comparison is true only on the first entry, so first keeps the
            // first entry line.
            if (entries++ == 0) {
                first = line;
            }
        } else if (line.starts_with("{\"kind\": \"format\"")) {
            ++formats;
            if (line.find("\"name\": \"bsr_format\"") != std::string::npos) {
                bsr_format = line;
            }
        } else if (line.starts_with("{\"kind\": \"constant\"")) {
            ++constants;
            if (line.find("\"RSNSI\"") != std::string::npos) {
                rsnsi = line;
            }
        } else {
            ADD_FAILURE() << line;
        }
    }
    // These are the base map's counts of entries, formats and constants; the older base map test
    // below expects the same total.
    EXPECT_EQ(entries, 179);
    EXPECT_EQ(formats, 17);
    EXPECT_EQ(constants, 33);
    EXPECT_EQ(first,
              "{\"kind\": \"entry\", \"name\": \"vbat_lo_alert_limit\", \"command_code\": 1, "
              "\"size\": 16, \"offset\": 0, \"readable\": true, \"writable\": true, "
              "\"read_presets_enabled\": true, \"presets\": [], \"allowed_formats\": "
              "[\"vbat_format\"], \"active_format\": \"vbat_format\", \"category\": "
              "\"usr_alert_limit\", \"help\": \"Signed number that sets the lower limit of the "
              "per-cell battery voltage A/D reading vbat. One LSB is cell_count × 192.4µV of "
              "battery voltage, so the trigger voltage of the whole battery is divided by "
              "cell_count and by 192.4µV. An alert is raised in vbat_lo_alert when vbat is below "
              "this value and en_vbat_lo_alert is set. (16 bits, R/W)\\n\\nFormat: "
              "vbat_format\\tConvert from volts to the per-cell vbat ADC reading.\"}");
    // The point's real side is the expected product rendered by json_real itself, so the check
    // matches its digits without writing them out. The whole 0 and 1 on the raw side print without
    // ".0".
    EXPECT_EQ(bsr_format,
              "{\"kind\": \"format\", \"name\": \"bsr_format\", \"units\": \"Ω\", \"signed\": "
              "false, \"description\": \"Convert from Ω to the per-cell bsr ADC reading.\", "
              "\"points\": [[0, 0], [1, " +
                  json_real(0.01 * 37.5 * 3.5 / 65536) + "]]}");
    EXPECT_EQ(rsnsi, "{\"kind\": \"constant\", \"name\": \"RSNSI\", \"value\": 0.01}");
}

TEST(MapExport, OlderBaseMapUnderItsModuleName) {
    std::ostringstream out, err;
    ASSERT_EQ(export_module("board_io.Tarvic_BASE", out, err), 0);
    const std::string lines = out.str();
    EXPECT_NE(lines.find("{\"kind\": \"entry\", \"name\": \"en_vbat_lo_alert\", "
                         "\"command_code\": 13, \"size\": 1, \"offset\": 11, \"readable\": true, "
                         "\"writable\": true, \"read_presets_enabled\": true, \"presets\": [], "),
              std::string::npos);
    // Every object ends in one newline, so the newline count equals the line count: 179 entries,
    // 17 formats and 33 constants.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 179 + 17 + 33);
}

TEST(MapExport, UnknownModuleExitsWithTwo) {
    std::ostringstream out, err;
    // The in-process call must leave out empty and must name the module in err.
    EXPECT_EQ(export_module("Tarvic_NOPE", out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("unknown module 'Tarvic_NOPE'"), std::string::npos);

    // The same unknown name is then run through the built program at MAP_EXPORT_PATH, with stderr
    // discarded, to check that main passes the 2 on as the process exit code.
    const std::string command = std::string(MAP_EXPORT_PATH) + " Tarvic_NOPE 2>/dev/null";
    const int status = std::system(command.c_str());
    // WEXITSTATUS is meaningful only after a normal exit, so a normal exit is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace tarvic::map_export
