/*
 * Checks evaluate_point_expression, which computes an arithmetic text using named constants from a
 * map. Wholes stay whole until a real or a constant enters the expression. Text that cannot be
 * evaluated throws expression_error.
 */
#include "engine/point_expression.h"

#include <gtest/gtest.h>

#include "engine/engine_errors.h"

namespace tarvic {
namespace {

// ZERO, and AVCLPROG - 37.5, let division by a zero constant and by a computed zero be tried.
const std::map<std::string, double> constants{
    {"VREF", 1.2}, {"AVCLPROG", 37.5}, {"RSNSI", 0.01}, {"ZERO", 0.0}};

TEST(point_expression, evaluates_the_map_arithmetic) {
    // "7 / 2" stays whole and gives 3, while "7 / 2." is real and gives 3.5. A trailing point
    // alone makes a number real.
    const std::pair<const char*, value> cases[] = {
        {"0", value(0)},
        {"-40", value(-40)},
        {"65536", value(65536)},
        {"3.8125 + 0.0125", value(3.825)},
        {"1.", value(1.0)},
        {"6 + 1. / 35", value(6 + 1.0 / 35)},
        {"VREF / 64 / AVCLPROG / RSNSI", value(1.2 / 64 / 37.5 / 0.01)},
        {"VREF / 64 / AVCLPROG / RSNSI * 2", value(1.2 / 64 / 37.5 / 0.01 * 2)},
        {"(1 + 2) * 3", value(9)},
        {"2 - 3 - 4", value(-5)},
        {"-(1 + 2)", value(-3)},
        {"7 / 2", value(3)},
        {"-7 / 2", value(-4)},  // whole division rounds down
        {"7 / 2.", value(3.5)},
        {"VREF", value(1.2)},  // constants take part as reals
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(evaluate_point_expression(text, constants), expected) << text;
}

TEST(point_expression, refuses_what_it_cannot_evaluate) {
    // The cases cover division by zero, an unknown name, a dangling operator, an unclosed
    // parenthesis, two numbers without an operator, an unknown symbol, empty text and a lone
    // point.
    for (const char* text : {"1 / 0", "VREF / ZERO", "VREF / (AVCLPROG - 37.5)", "NOPE * 2", "1 +",
                             "(1", "1 2", "2 $ 3", "", "."}) {
        EXPECT_THROW(evaluate_point_expression(text, constants), expression_error) << text;
    }
}

// The error message must include the unknown name itself.
TEST(point_expression, names_the_unknown_constant) {
    try {
        evaluate_point_expression("VREF / RSNSX", constants);
        FAIL();
    } catch (const expression_error& e) {
        EXPECT_NE(std::string(e.what()).find("RSNSX"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvic
