/*
 * Tests the text helpers. trimmed should strip white space only at both ends and keep the inner
 * space. Each decimal text is checked twice, once without grouping and once with underscore
 * grouping.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarvic {
namespace {

TEST(Text, TrimmedCutsWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(trimmed(" \t\r\n\f\v a b \v\f\n\r\t "), "a b");
    EXPECT_EQ(trimmed("x"), "x");
    EXPECT_EQ(trimmed(" \t "), "");
    EXPECT_EQ(trimmed(""), "");
}

TEST(Text, DecimalTextsWithAndWithoutUnderscoreGrouping) {
    struct case_ {
        const char* text;
        bool plain;
        bool grouped;
    };
    // Per these cases, grouping accepts an underscore only between two digits, in the mantissa or
    // the exponent. So "1_000" and "1_0e1_0" pass, while "1__0", "_1" and "1_" fail either way.
    const std::vector<case_> cases = {
        {"-1.5e3", true, true}, {"+.5", true, true},    {"1.", true, true},
        {"1E-07", true, true},  {"1_000", false, true}, {"1_0e1_0", false, true},
        {"1__0", false, false}, {"_1", false, false},   {"1_", false, false},
        {".", false, false},    {"1e", false, false},   {"1e+", false, false},
        {"", false, false},     {" 1", false, false},   {"0x10", false, false},
        {"1,5", false, false},  {"inf", false, false},  {"--1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_decimal_text(c.text), c.plain) << c.text;
        EXPECT_EQ(is_decimal_text(c.text, digit_grouping::underscores), c.grouped) << c.text;
    }
}

}  // namespace
}  // namespace tarvic
