/*
 * Keeps (x, y) points sorted by x, with a copy sorted by y, both split into columns, and answers
 * lookups in either direction by straight lines between neighbouring points. Each add_point checks
 * the pair, sorts again, rebuilds the four columns and then checks that the x values differ and
 * that y moves one way. get_y_val searches the x-sorted columns and get_x_val the y-sorted ones,
 * both through the static find.
 */
#include "engine/interpolator.h"

#include <algorithm>

#include "engine/engine_errors.h"

namespace tarvic {
namespace {

bool less(const value& a, const value& b) {
    if (a.is_whole() && b.is_whole())
        return a.whole() < b.whole();
    return a.as_real() < b.as_real();
}

// a - b as a real; whole operands are subtracted exactly first, as far as 64 bits allow.
double difference(const value& a, const value& b) {
    std::int64_t exact = 0;
    // On 64-bit overflow, for example INT64_MAX minus -1, the builtin returns true and the
    // subtraction is done as reals instead of wrapping.
    if (a.is_whole() && b.is_whole() && !__builtin_sub_overflow(a.whole(), b.whole(), &exact))
        return static_cast<double>(exact);
    return a.as_real() - b.as_real();
}

bool is_nan(const value& v) {
    return v.is_real() && v.real() != v.real();
}

void require_number(const value& v) {
    if (!v.is_number())
        throw value_error("interpolator points must be numbers, not '" + to_text(v) + "'");
}

// Not-a-number is no point either: it orders against nothing, and sorting with it is undefined.
void require_point_number(const value& v) {
    if (is_nan(v))
        throw value_error("interpolator points must be numbers, not 'nan'");
    require_number(v);
}

}  // namespace

interpolator::interpolator(const std::vector<point>& points) {
    // Every point goes through add_point, so a duplicate x or a change of y direction anywhere in
    // the list fails here.
    add_points(points);
    sort();
}

value interpolator::get_y_val(const value& x) const {
    return find(x, xs_, ys_);
}

value interpolator::get_x_val(const value& y) const {
    return find(y, ysort_ys_, ysort_xs_);
}

void interpolator::add_point(value x, value y) {
    require_point_number(x);
    require_point_number(y);
    points_.emplace_back(std::move(x), std::move(y));
    // The sort comes before the check because check_monotonicity walks neighbours in x order, and
    // the new point may land anywhere.
    sort();
    check_monotonicity();
}

void interpolator::add_points(const std::vector<point>& points) {
    for (const auto& [x, y] : points)
        add_point(x, y);
}

void interpolator::sort() {
    // A stable sort keeps equal keys in insertion order; the y copy is taken after the x sort, so
    // equal y values stay in ascending x.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const point& a, const point& b) { return less(a.first, b.first); });
    std::vector<point> by_y = points_;
    std::stable_sort(by_y.begin(), by_y.end(),
                     [](const point& a, const point& b) { return less(a.second, b.second); });
    xs_.clear();
    ys_.clear();
    ysort_xs_.clear();
    ysort_ys_.clear();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        xs_.push_back(points_[i].first);
        ys_.push_back(points_[i].second);
        ysort_xs_.push_back(by_y[i].first);
        ysort_ys_.push_back(by_y[i].second);
    }
}

void interpolator::check_monotonicity() {
    if (points_.size() < 2)
        return;
    const value& y0 = points_[0].second;
    const value& y1 = points_[1].second;
    // Equal first two y values give 0, and then the loop below refuses the second point:
    // (0,5),(1,5) fails at (1,5).
    y_slope_ = less(y0, y1) ? 1 : (less(y1, y0) ? -1 : 0);
    // Sorted by x, equal x values are neighbours; a duplicate anywhere is reported first.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        if (numerically_equal(points_[i - 1].first, points_[i].first))
            throw interpolator_error("duplicated x column value");
    }
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const value& previous = points_[i - 1].second;
        const value& current = points_[i].second;
        // A not-a-number compares false either way, so it never breaks the direction.
        bool moves_on = (y_slope_ > 0 && less(previous, current)) ||
                        (y_slope_ < 0 && less(current, previous)) || is_nan(previous) ||
                        is_nan(current);
        if (!moves_on)
            throw interpolator_error(
                "y column values are not monotonically increasing or decreasing relative to "
                "x-column values at point (" +
                to_text(points_[i].first) + "," + to_text(current) + ").");
    }
}

value interpolator::find(const value& key, const std::vector<value>& keys,
                         const std::vector<value>& values) {
    std::size_t count = std::min(keys.size(), values.size());
    if (count < 2)
        throw interpolator_error("At least two points are required to define a line.");
    require_number(key);
    // Below the first key, and for a not-a-number key (no candidates): the first two pairs.
    std::size_t low = 0, high = 1;
    // has_low means key >= first key and has_high means key <= last key; a key above the range
    // takes the last two pairs.
    bool has_low = !is_nan(key) && !less(key, keys[0]);
    bool has_high = !is_nan(key) && !less(keys[count - 1], key);
    if (has_low && !has_high) {
        low = count - 2;
        high = count - 1;
    } else if (has_low) {
        // With keys 0,10,20 and values 0,100,400, key 15 stops low at 1 and high at 2, so the
        // slope is (400-100)/(20-10)=30 and the result is 100+5*30=250. Key 10 brings both to 1
        // and returns the stored 100.
        while (low + 1 < count && !less(key, keys[low + 1]))
            ++low;
        high = count - 1;
        while (high > 0 && !less(keys[high - 1], key))
            --high;
    }
    if (low == high)
        return values[low];
    double slope = difference(values[high], values[low]) / difference(keys[high], keys[low]);
    // Key 25 on the same points extrapolates over pairs 1 and 2 to 100+15*30=550.
    return values[low].as_real() + difference(key, keys[low]) * slope;
}

}  // namespace tarvic
