/*
 * Tests Tarvic's value conversions against the test map. Formatting turns raw field values into
 * preset names or real numbers. Unformatting turns them back, rounding and clamping with a printed
 * warning. Also covered are signed two's-complement handling, the choice of format, settings
 * shared across the module, refused constants and map data, user-created formats, verbose tracing,
 * and conversions running during a rebuild. Each fixture captures printed lines, so warnings can
 * be checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "engine_fixture.h"

namespace tarvic::testing {
namespace {

class formats : public ::testing::Test {
  protected:
    std::shared_ptr<map_module> module = test_module();
    fake_board board;
    Tarvic tarvic{module, board.reader(), board.writer(), false, board.list_reader()};
    printed_lines printed;

    // Text form of a formatted value, so real results are compared as printed rather than as exact
    // doubles.
    std::string shown(const char* name, const value& raw) {
        return to_text(tarvic._format(name, raw));
    }
};

TEST_F(formats, two_point_format_follows_the_sense_resistor) {
    // iinlim gives 0.05 * (raw + 1), so 31 is 1.6 and 63 is 3.2. Halving RSNSI to 0.005 doubles
    // every result.
    const std::pair<int, const char*> before[] = {
        {0, "0.05"}, {1, "0.1"}, {31, "1.6"}, {63, "3.2"}};
    for (const auto& [raw, text] : before)
        EXPECT_EQ(shown("iin_limit_target", raw), text);
    tarvic.set_constant("RSNSI", 0.005);
    const std::pair<int, const char*> after[] = {{0, "0.1"}, {1, "0.2"}, {31, "3.2"}, {63, "6.4"}};
    for (const auto& [raw, text] : after)
        EXPECT_EQ(shown("iin_limit_target", raw), text);
    EXPECT_EQ(tarvic.get_constant("RSNSI"), value(0.005));
}

TEST_F(formats, unformat_rounds_half_away_and_clamps_with_a_warning) {
    // icharge is 0.1 * (raw + 1). 1.55 gives raw 14.5, rounded half away to 15; 1.5 gives exactly
    // 14. vcharge: (4.2 - 3.8125) / 0.0125 = 31. iinlim 0.0 gives -1 and 4.0 gives 79, clamped to
    // 0 and 63. vbat's slope 3.5 / 18191 turns -20 into -103949, clamped to -32768 and stored as
    // 32768.
    const std::tuple<const char*, value, value, const char*> cases[] = {
        {"charge_current_setting", 1.55, 15, nullptr},
        {"charge_current_setting", 1.5, 14, nullptr},
        {"charge_current_setting", "1.55", 15, nullptr},
        {"vcharge_setting", 4.2, 31, nullptr},
        {"iin_limit_target", 0.0, 0, "WARNING: unformatted data -1 clamped to fit bitfield"},
        {"iin_limit_target", 4.0, 63, "WARNING: unformatted data 79 clamped to fit bitfield"},
        // Far outside 32 bits: clamped the same way, never undefined.
        {"iin_limit_target", 1e12, 63,
         "WARNING: unformatted data 19999999999999 clamped to fit bitfield"},
        {"iin_limit_target", 1e300, 63, "WARNING: unformatted data 2e+301 clamped to fit bitfield"},
        {"iin_limit_target", -INFINITY, 0,
         "WARNING: unformatted data -inf clamped to fit bitfield"},
        {"vbat_lo_alert_limit", -20.0, 32768,
         "WARNING: unformatted data -103949 clamped to fit signed bitfield"},
        {"vbat_lo_alert_limit", 1e300, 32767,
         "WARNING: unformatted data 5.19742857143e+303 clamped to fit signed bitfield"},
    };
    for (const auto& [name, given, raw, warning] : cases) {
        std::size_t before = printed.lines().size();
        EXPECT_EQ(tarvic._unformat(name, given), raw) << name << " " << to_text(given);
        auto lines = printed.lines();
        if (warning) {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_EQ(lines.back(), warning);
        } else {
            EXPECT_EQ(lines.size(), before);
        }
        // The same conversion asked with its clamp reported, not printed.
        const auto checked = tarvic.unformat_checked(name, given);
        EXPECT_EQ(checked.raw, raw);
        EXPECT_EQ(checked.clamp_warning, warning ? warning : "");
        EXPECT_EQ(printed.lines().size(), lines.size());
    }
}

TEST_F(formats, signed_formats_decode_twos_complement) {
    // 0xFFFF decodes to -1, times 3.5 / 18191 is about -0.000192403. 256 gives about 0.0492551.
    EXPECT_NEAR(tarvic._format("vbat", 0xFFFF).as_real(), -0.000192403, 1e-9);
    EXPECT_NEAR(tarvic._format("vbat", 256).as_real(), 0.0492551, 1e-6);
    EXPECT_EQ(shown("die_temp", 0), "-264.4");
}

TEST_F(formats, presets_come_before_formats) {
    // The preset 0x7FFF is matched before the die_temp format is applied.
    EXPECT_EQ(tarvic._format("die_temp", 0x7FFF), value("Unknown"));
    EXPECT_EQ(tarvic._format("enable", 1), value("True"));
    // A false fourth argument skips read presets for that call only.
    EXPECT_EQ(tarvic._format("enable", 1, std::nullopt, false), value(1));
    // Only read presets are disabled; writes still map "True" and "False".
    tarvic.disable_read_presets("enable");
    EXPECT_EQ(tarvic._format("enable", 1), value(1));
    const std::pair<value, value> writes[] = {{"True", 1}, {"False", 0}, {"1", 1}, {1.0, 1}};
    for (const auto& [given, raw] : writes)
        EXPECT_EQ(tarvic._unformat("enable", given), raw) << to_text(given);
    // A string with no preset match comes back unchanged.
    EXPECT_EQ(tarvic._unformat("enable", "maybe"), value("maybe"));  // refused by the write
}

TEST_F(formats, values_that_are_no_number_pass_through) {
    auto failure = error_ptr(value_error("i2c").clone());
    // Error values and absent values pass through _format untouched, while _unformat throws
    // value_error for them.
    EXPECT_EQ(tarvic._format("vbat", failure).error(), failure);
    EXPECT_TRUE(tarvic._format("vbat", value()).is_absent());
    EXPECT_THROW(tarvic._unformat("vbat_lo_alert_limit", "abc"), value_error);
    EXPECT_THROW(tarvic._unformat("vbat_lo_alert_limit", value()), value_error);
}

TEST_F(formats, format_argument_selects_active_identity_or_named) {
    // The active format is vcharge_liion, the first allowed one: 3.8125 + 0.0125 = 3.825. "None"
    // gives the raw value.
    EXPECT_EQ(tarvic._format("vcharge_setting", 1), value(3.825));
    EXPECT_EQ(tarvic._format("vcharge_setting", 1, "None"), value(1));
    EXPECT_EQ(tarvic._format("vcharge_setting", 1, "vcharge_life"), value(3.4125 + 0.0125));
    EXPECT_THROW(tarvic._format("vcharge_setting", 1, "vcharge_sla"), lookup_error);
    // (3.425 - 3.4125) / 0.0125 = 1 with the named format.
    EXPECT_EQ(tarvic._unformat("vcharge_setting", 3.425, "vcharge_life"), value(1));
}

TEST_F(formats, set_active_format_checks_the_allowed_list) {
    tarvic.set_active_format("vcharge_setting", "vcharge_life");
    EXPECT_EQ(tarvic.get_active_format("vcharge_setting"), "vcharge_life");
    // "NONE" is stored as "None", and so is an empty optional.
    tarvic.set_active_format("vcharge_setting", "NONE");
    EXPECT_EQ(tarvic.get_active_format("vcharge_setting"), "None");
    tarvic.set_active_format("vcharge_setting", std::nullopt);
    EXPECT_EQ(tarvic.get_active_format("vcharge_setting"), "None");
    try {
        tarvic.set_active_format("vcharge_setting", "icharge");
        FAIL();
    } catch (const Tarvic_APIException& e) {
        EXPECT_STREQ(e.what(), "Format icharge not allowed for field vcharge_setting");
    }
    // A true third argument skips the allowed-list check. An unknown name is then only reported at
    // the next conversion.
    tarvic.set_active_format("vcharge_setting", "icharge", true);
    EXPECT_EQ(tarvic.get_active_format("vcharge_setting"), "icharge");
    tarvic.set_active_format("vcharge_setting", "no_such_format", true);
    EXPECT_THROW(tarvic._format("vcharge_setting", 1), lookup_error);
}

TEST_F(formats, units_and_format_lists) {
    EXPECT_EQ(tarvic.get_formats("vcharge_setting"),
              (std::vector<std::string>{"vcharge_liion", "vcharge_life"}));
    EXPECT_TRUE(tarvic.get_formats("mode").empty());
    EXPECT_EQ(tarvic.get_units("die_temp"), "°C");
    EXPECT_EQ(tarvic.get_units("mode"), "");
    EXPECT_EQ(tarvic.get_units_for_format("icharge"), "A");
    EXPECT_THROW(tarvic.get_units_for_format("None"), lookup_error);
}

TEST_F(formats, settings_are_shared_by_every_chip_of_the_module_only) {
    // other shares the module, so the format, constant and disabled presets apply to it; foreign
    // has its own module and keeps the defaults.
    fake_board other_board;
    Tarvic other(module, other_board.reader());
    Tarvic foreign(test_module(), other_board.reader());
    tarvic.set_active_format("vcharge_setting", "vcharge_life");
    tarvic.set_constant("RSNSI", 0.005);
    tarvic.disable_presets_and_formats();
    EXPECT_EQ(other._format("enable", 1), value(1));
    EXPECT_EQ(other._format("iin_limit_target", 1), value(1));
    EXPECT_EQ(other._unformat("enable", "True"), value("True"));
    EXPECT_EQ(other.get_constant("RSNSI"), value(0.005));
    EXPECT_EQ(foreign._format("enable", 1), value("True"));
    EXPECT_EQ(foreign.get_constant("RSNSI"), value(0.01));
}

TEST_F(formats, a_refused_constant_changes_nothing) {
    // Zero, negative, NaN, infinite and text values are refused. After each refusal both formats
    // must give their old results: 0.1 at iinlim raw 1, 0.2 at icharge raw 1.
    const std::pair<const char*, value> refused[] = {
        {"RSNSI", 0.0},    {"RSNSB", -0.01}, {"RSNSI", NAN}, {"RSNSB", INFINITY},
        {"RSNSI", "0.01"}, {"AVPROG", 0.0},  // AVPROG 0 divides by zero in icharge
    };
    for (const auto& [name, v] : refused) {
        EXPECT_ANY_THROW(tarvic.set_constant(name, v)) << name << " " << to_text(v);
        EXPECT_EQ(shown("iin_limit_target", 1), "0.1");
        EXPECT_EQ(shown("charge_current_setting", 1), "0.2");
    }
    EXPECT_EQ(tarvic.get_constant("RSNSI"), value(0.01));
    EXPECT_EQ(tarvic.get_constant("AVPROG"), value(37.5));
    EXPECT_NO_THROW(Tarvic(module, board.reader()));  // later chips still build
    tarvic.set_constant("EXTRA", 2);                  // a new name is added
    EXPECT_EQ(tarvic.get_constant("EXTRA"), value(2));
}

TEST_F(formats, a_bad_point_table_fails_at_each_conversion_not_at_the_build) {
    map_data data = test_map();
    // Both points have real value 1, so the line has zero slope and cannot be inverted.
    data.formats.push_back(two_point("flat", "0", "1", "1", "1", "V"));
    data.entries.push_back(field("flat_field", 0x20, 8, 0, true, {}, {"flat"}));
    auto bad = std::make_shared<map_module>(data);
    Tarvic chip(bad, board.reader());
    // Repeated so the error is shown to come on every conversion rather than once.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(chip._format("flat_field", 1), interpolator_error);
    EXPECT_THROW(chip._unformat("flat_field", 1.0), interpolator_error);
    // The table is checked before the input is parsed, so "abc" still gives interpolator_error.
    EXPECT_THROW(chip._unformat("flat_field", "abc"), interpolator_error);  // the table first
}

TEST_F(formats, map_data_with_two_things_of_one_name_is_refused) {
    map_data entries = test_map();
    entries.entries.push_back(field("mode", 0x12, 1, 0, true));
    map_data records = test_map();
    records.formats.push_back(two_point("icharge", "0", "0", "1", "1", "A"));
    map_data constants = test_map();
    constants.constants.push_back({"VREF", 1.25});
    // A repeated entry, format or constant name makes map_module throw lookup_error.
    for (const map_data& data : {entries, records, constants})
        EXPECT_THROW(map_module{data}, lookup_error);
}

TEST_F(formats, an_expression_without_its_constant_fails_the_construction) {
    map_data data = test_map();
    // NOPE is no constant, so building the first chip on this module throws expression_error;
    // building map_module alone does not.
    data.formats.push_back(two_point("odd", "0", "0", "1", "NOPE", "V"));
    auto bad = std::make_shared<map_module>(data);
    EXPECT_THROW(Tarvic(bad, board.reader()), expression_error);
}

TEST_F(formats, created_formats_survive_rebuilds_unless_a_record_has_their_name) {
    auto twice = [](const value& v) { return value(v.as_real() * 2); };
    auto half = [](const value& v) { return value(static_cast<std::int64_t>(v.as_real() / 2)); };
    tarvic.create_format("double", twice, half, false, "Twice.", "x");
    // This one replaces the map's icharge until the next rebuild, so raw 3 formats as 6.0.
    tarvic.create_format("icharge", twice, half);
    EXPECT_EQ(tarvic._format("mode", 3, "double"), value(6.0));
    EXPECT_EQ(tarvic._format("charge_current_setting", 3), value(6.0));
    // Setting a constant rebuilds the formats: "double" has no record and survives, while icharge
    // returns to its record.
    tarvic.set_constant("RSNSI", 0.01);
    EXPECT_EQ(tarvic._format("mode", 3, "double"), value(6.0));
    EXPECT_EQ(shown("charge_current_setting", 1), "0.2");
}

TEST_F(formats, twos_complement_helpers) {
    const std::tuple<value, int, value> to_signed[] = {
        {0xFFFF, 16, -1}, {0x7FFF, 16, 0x7FFF}, {0x8000, 16, -32768}, {2, 2, -2}, {3.0, 2, -1.0}};
    for (const auto& [raw, bits, decoded] : to_signed)
        EXPECT_EQ(tarvic._twosComplementToSigned(raw, bits), decoded) << to_text(raw);
    for (const value& outside : {value(0x10000), value(-1)})
        EXPECT_THROW(tarvic._twosComplementToSigned(outside, 16), value_error);

    // Non-negative values in range pass unchanged, fractions included. 40000 is clamped to 32767
    // with a warning, negative fractions throw, and NaN passes through.
    EXPECT_EQ(tarvic._signedToTwosComplement(-1, 16), value(0xFFFF));
    EXPECT_EQ(tarvic._signedToTwosComplement(5, 16), value(5));
    EXPECT_EQ(tarvic._signedToTwosComplement(2.5, 16), value(2.5));
    EXPECT_EQ(tarvic._signedToTwosComplement(40000, 16), value(0x7FFF));
    EXPECT_EQ(printed.lines().back(),
              "WARNING: unformatted data 40000 clamped to fit signed bitfield");
    EXPECT_THROW(tarvic._signedToTwosComplement(-2.5, 16), value_error);
    EXPECT_TRUE(std::isnan(tarvic._signedToTwosComplement(NAN, 16).as_real()));
}

TEST_F(formats, verbose_names_each_conversion_step) {
    tarvic.set_verbose(true);
    const std::pair<std::function<void()>, std::vector<std::string>> steps[] = {
        {[&] { tarvic._format("enable", 1); }, {"Read matched preset True with value 1"}},
        {[&] { tarvic._format("vbat", 0xFFFE); },
         {"Applying format: vbat_format",
          "Converting binary number:1111111111111110 of size:16 to negative int:-2."}},
        {[&] { tarvic._unformat("enable", "False"); }, {"Write matched preset False with value 0"}},
        {[&] { tarvic._unformat("vbat_lo_alert_limit", -0.0004); },
         {"Un-applying format: vbat_format",
          "Converting negative number:-2 of size:16 to two's complement."}},
        {[&] { EXPECT_ANY_THROW(tarvic._signedToTwosComplement(-2.5, 16)); },
         {"Converting negative number:-2.5 of size:16 to two's complement."}},
    };
    // Only the lines a step adds are compared, so earlier output does not matter.
    for (const auto& [step, lines] : steps) {
        std::size_t before = printed.lines().size();
        step();
        auto after = printed.lines();
        EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before), after.end()),
                  lines);
    }
}

TEST_F(formats, transform_needs_a_known_direction) {
    // "format" is an accepted direction and "sideways" is not. The real points may use constants:
    // the upper point is VREF, 1.2.
    EXPECT_THROW(tarvic._transform_from_points({"0", "1"}, {"0", "1"}, "sideways"), value_error);
    auto up = tarvic._transform_from_points({"0", "1"}, {"0", "VREF"}, "format");
    EXPECT_EQ(up(1), value(1.2));
    EXPECT_TRUE(up(value()).is_absent());
}

TEST_F(formats, a_conversion_during_a_rebuild_sees_old_or_new_formats) {
    std::atomic<bool> done = false;
    std::atomic<int> mixed = 0;
    // The reader formats raw 1 while the main thread flips RSNSI 200 times. Each result must be
    // 0.1 for 0.01 or 0.2 for 0.005, never a value built from parts of both.
    std::thread reader([&] {
        while (!done) {
            std::string text = to_text(tarvic._format("iin_limit_target", 1));
            if (text != "0.1" && text != "0.2")
                ++mixed;
        }
    });
    for (int i = 0; i < 200; ++i)
        tarvic.set_constant("RSNSI", i % 2 ? 0.01 : 0.005);
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace tarvic::testing
