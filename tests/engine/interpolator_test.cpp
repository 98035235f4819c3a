/*
 * Checks the interpolator's straight-line lookups between stored (x, y) points, from x to y and
 * from y back to x, and beyond the end points. It also checks the exact texts with which bad
 * tables are refused, and that lookups need at least two points. It checks how not-a-number keys
 * and points are handled, and what a refused point leaves behind. The refusal helper turns the
 * constructor's interpolator_error into its message, so one table of cases can check many texts.
 */
#include "engine/interpolator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_errors.h"

namespace tarvic {
namespace {

// Returns the message of the interpolator_error the constructor throws, or "accepted" if it
// builds. Other exception types, such as value_error, are not caught and pass through.
std::string refusal(const std::vector<interpolator::point>& points) {
    try {
        interpolator table(points);
    } catch (const interpolator_error& e) {
        return e.what();
    }
    return "accepted";
}

// Both orders must give the same line, so the constructor cannot rely on the order of its input.
// The slope is 10: 0.5 gives 5, 2 extrapolates to 20 and -1 to -10.
TEST(interpolator, interpolates_and_extrapolates_in_either_point_order) {
    for (const auto& points : {std::vector<interpolator::point>{{0, 0}, {1, 10}},
                               std::vector<interpolator::point>{{1, 10}, {0, 0}}}) {
        interpolator line(points);
        EXPECT_EQ(line.get_y_val(0.5), value(5.0));
        EXPECT_EQ(line(2), value(20.0));
        EXPECT_EQ(line(-1), value(-10.0));
        EXPECT_EQ(line(1), value(10));  // the stored point itself, still whole
    }
}

TEST(interpolator, inverse_lookup_on_a_falling_table) {
    interpolator line({{0, 10}, {1, 0}});
    // The expected value is -1, not the rise of -10 per unit of x, so y_slope here gives the
    // table's direction rather than its steepness.
    EXPECT_EQ(line.y_slope(), -1);
    // The inverse lookup works on a falling line: y 2.5 gives x (10 - 2.5) / 10 = 0.75, and y 12
    // lies above the table, giving -0.2. The second result is compared through to_text rather than
    // as an exact real.
    EXPECT_EQ(line.get_x_val(2.5), value(0.75));
    EXPECT_EQ(to_text(line.get_x_val(12)), "-0.2");
}

TEST(interpolator, picks_the_segment_around_the_key) {
    // The two segments have slopes 10 and 1. Key 5 uses the first segment to give 50, and key 15
    // uses the second to give 105. Key 30 extrapolates along the last segment, 110 + 10 = 120.
    interpolator curve({{0, 0}, {10, 100}, {20, 110}});
    EXPECT_EQ(curve(5), value(50.0));
    EXPECT_EQ(curve(15), value(105.0));
    EXPECT_EQ(curve(30), value(120.0));
    EXPECT_EQ(curve.get_x_val(105), value(15.0));
}

TEST(interpolator, refuses_bad_tables) {
    // The cases are a rise then a fall, a flat y that is not strictly monotonic, and a point whose
    // real x is quoted as "2.0". Whole 1 and real 1.0 count as the same x.
    const std::pair<std::vector<interpolator::point>, const char*> cases[] = {
        {{{0, 0}, {1, 5}, {2, 3}},
         "y column values are not monotonically increasing or decreasing relative to "
         "x-column values at point (2,3)."},
        {{{0, 1}, {1, 1}},
         "y column values are not monotonically increasing or decreasing relative to "
         "x-column values at point (1,1)."},
        {{{0, 0.0}, {1, 2.0}, {2.0, 1.5}},
         "y column values are not monotonically increasing or decreasing relative to "
         "x-column values at point (2.0,1.5)."},
        {{{1, 0}, {1, 5}}, "duplicated x column value"},
        {{{1, 0}, {1.0, 5}}, "duplicated x column value"},
        // A duplicate is reported before a direction fault.
        {{{1, 5}, {0, 0}, {1, 0}}, "duplicated x column value"},
    };
    for (const auto& [points, text] : cases)
        EXPECT_EQ(refusal(points), text);
}

TEST(interpolator, needs_two_points_for_a_lookup) {
    // Tables with zero or one point can be built; only a lookup on them is refused.
    interpolator empty;
    interpolator single({{1, 1}});
    for (const interpolator* table : {&empty, &single}) {
        EXPECT_THROW(table->get_y_val(1), interpolator_error);
        EXPECT_THROW(table->get_x_val(1), interpolator_error);
    }
    try {
        single.get_y_val(0);
    } catch (const interpolator_error& e) {
        EXPECT_STREQ(e.what(), "At least two points are required to define a line.");
    }
}

TEST(interpolator, not_a_number_key_gives_not_a_number) {
    // A not-a-number key yields a not-a-number result instead of throwing.
    interpolator line({{0, 0}, {1, 10}, {2, 30}});
    EXPECT_TRUE(std::isnan(line(NAN).as_real()));
}

TEST(interpolator, not_a_number_points_are_refused) {
    // Not-a-number coordinates throw value_error, not interpolator_error. A refused add_point
    // leaves the table's two points as they were.
    EXPECT_THROW(interpolator({{0, 0}, {NAN, 1}, {2, 2}}), value_error);
    EXPECT_THROW(interpolator({{0, 0}, {1, NAN}, {2, 2}}), value_error);
    interpolator table({{0, 0}, {1, 10}});
    EXPECT_THROW(table.add_point(NAN, 5), value_error);
    EXPECT_EQ(table.points().size(), 2u);
}

TEST(interpolator, a_refused_point_stays_and_ends_add_points) {
    interpolator table;
    // (0,0) and (1,5) rise, (2,3) falls and is refused, yet three points remain; (3,9) is never
    // added.
    EXPECT_THROW(table.add_points({{0, 0}, {1, 5}, {2, 3}, {3, 9}}), interpolator_error);
    EXPECT_EQ(table.points().size(), 3u);
}

}  // namespace
}  // namespace tarvic
