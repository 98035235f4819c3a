/*
 * Checks how values are written as text and how decimal text is read. It covers the fixed
 * twelve-digit and shortest round-trip real forms, and the hexadecimal and binary forms. It checks
 * that whole and real values stay distinct kinds, and that parsing accepts plain decimal text
 * only. A fixture switches the C numeric locale to one with a decimal comma to show that reading
 * and writing still use a point.
 */
#include "engine/value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/point_expression.h"

namespace tarvic {
namespace {

// real_text keeps twelve significant digits and adds ".0" when the result shows no point or
// exponent. 0.1 + 0.2 rounds to "0.3", and the 13-digit 1234567890123 switches to an exponent.
TEST(value_text, reals_use_twelve_digits_and_keep_a_point) {
    const std::pair<double, const char*> cases[] = {
        {3.0, "3.0"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {1e16, "1e+16"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {123456789012.0, "123456789012.0"},
        {1234567890123.0, "1.23456789012e+12"},
        {-0.000192390742675, "-0.000192390742675"},
        {INFINITY, "inf"},
    };
    for (const auto& [real, text] : cases)
        EXPECT_EQ(real_text(real), text) << real;
}

TEST(value_text, shortest_reals_read_back_the_same_and_keep_a_point) {
    const std::pair<double, const char*> cases[] = {
        {3.0, "3.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {-0.0, "-0.0"},
        {8.21e-07, "8.21e-07"},
        {0.0001, "0.0001"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {-INFINITY, "-inf"},
    };
    for (const auto& [real, text] : cases)
        EXPECT_EQ(shortest_real_text(real), text) << real;
}

TEST(value_text, values_of_every_kind) {
    EXPECT_EQ(to_text(value()), "None");
    EXPECT_EQ(to_text(42), "42");
    EXPECT_EQ(to_text(42.0), "42.0");
    EXPECT_EQ(to_text("6V Battery"), "6V Battery");
}

// A negative number puts its sign before the prefix. The width counts the prefix and sign: "0b"
// plus 16 digits is 18, and "-0b" plus 15 digits is also 18.
TEST(value_text, hexadecimal_and_binary_forms) {
    EXPECT_EQ(hex_text(4), "0x4");
    EXPECT_EQ(hex_text(65536), "0x10000");
    EXPECT_EQ(hex_text(-1), "-0x1");
    EXPECT_EQ(binary_text(5), "0b101");
    EXPECT_EQ(binary_text(0), "0b0");
    EXPECT_EQ(binary_text(0xCF, 18), "0b0000000011001111");
    EXPECT_EQ(binary_text(-5, 18), "-0b000000000000101");  // the sign counts in the width
    EXPECT_EQ(binary_digits(6), "110");
}

// Equality compares kind as well as number, so numerically_equal is needed to match 1 with 1.0;
// text never matches a number.
TEST(value_kinds, whole_and_real_stay_distinct) {
    EXPECT_NE(value(1), value(1.0));
    EXPECT_TRUE(numerically_equal(1, 1.0));
    EXPECT_FALSE(numerically_equal(1, "1"));
    EXPECT_TRUE(value(1).is_whole());
    EXPECT_TRUE(value(1.0).is_real());
}

// Surrounding spaces, a sign, a leading or trailing point and an exponent are accepted. Overflow
// gives an infinity and underflow gives zero, including a zero mantissa with a huge exponent.
// Hexadecimal, words, commas, a lone sign or point, an incomplete exponent and a second point are
// refused.
TEST(value_parse, decimal_texts_only) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1", 1.0},
        {" -2.5 ", -2.5},
        {"1.", 1.0},
        {".5", 0.5},
        {"1e3", 1e3},
        {"+4E-1", 0.4},
        {"1e999", INFINITY},
        {"-1e999", -INFINITY},
        {"1e-999", 0.0},
        {"0.00001e-320", 0.0},
        {"5e-324", 5e-324},
        {"0e99999999999999999999", 0.0},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"True", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"5.", 5.0},
        {"1.5.2", std::nullopt},
        {" -2.5e1 ", -25.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_decimal(text), expected) << text;
}

// A typed or stored number of any length is read without exhausting the stack.
TEST(value_parse, very_long_numbers_are_read) {
    // 200000 sevens times 10^-199999 is 7.777…; a 1 at the 200001st decimal place times 10^200000
    // is 0.1.
    EXPECT_EQ(parse_decimal(std::string(200000, '7') + "e-199999"), 7.7777777777777777);
    EXPECT_EQ(parse_decimal("0." + std::string(200000, '0') + "1e200000"), 0.1);
    EXPECT_EQ(parse_decimal(std::string(200000, '1') + "x"), std::nullopt);
}

TEST(value_parse, whole_reals_become_whole_numbers) {
    // 3.0 becomes whole 3 and 3.5 stays real; 1e300 stays real though it has no fraction.
    EXPECT_EQ(whole_if_integral(3.0), value(3));
    EXPECT_EQ(whole_if_integral(3.5), value(3.5));
    EXPECT_EQ(whole_if_integral(1e300), value(1e300));
}

// The desktop's locale (which the Qt application object applies on Unix) must not change how
// numbers are read or written: "3.8125" is 3.8125 under a German locale too.
class comma_locale : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("LOCPATH", TARVIC_TEST_LOCALES, 0);  // where the build put one, if any
        // The name is copied into a string because the pointer setlocale returns may be
        // overwritten by later setlocale calls.
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        // Each locale is tried under two spellings of its encoding name. The test is skipped
        // rather than failed when none exists.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name))
                return;
        }
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

  private:
    std::string saved_;
};

// Under a decimal-comma locale, formatting, parsing and the expression evaluator must all still
// use a point.
TEST_F(comma_locale, numbers_are_read_and_written_with_a_point) {
    EXPECT_EQ(real_text(0.5), "0.5");
    EXPECT_EQ(real_text(1234567890123.0), "1.23456789012e+12");
    EXPECT_EQ(parse_decimal("2.5"), 2.5);
    EXPECT_EQ(parse_decimal("+4E-1"), 0.4);
    EXPECT_EQ(evaluate_point_expression("3.8125 + 0.0125", {}), value(3.825));
}

}  // namespace
}  // namespace tarvic
