#pragma once
// A linear-by-segments interpolator and extrapolator over (x, y) points, the core of every point
// format: y for an x converts raw counts to units, x for a y converts back.

#include <utility>
#include <vector>

#include "engine/value.h"

namespace tarvic {

class interpolator {
  public:
    // Each point is (x, y); both must be numbers, whole or real.
    using point = std::pair<value, value>;

    interpolator() = default;
    // Adds the points one by one (each addition sorts and checks); the first refused point
    // makes the construction fail with its interpolator_error.
    explicit interpolator(const std::vector<point>& points);

    value operator()(const value& x) const { return get_y_val(x); }
    value get_y_val(const value& x) const;
    value get_x_val(const value& y) const;

    void add_point(value x, value y);
    void add_points(const std::vector<point>& points);
    void sort();
    void check_monotonicity();

    // The lookup over the given ascending keys and their values (the shorter list sets the
    // number of pairs); an exact key gives its value as stored, otherwise the straight line
    // through the neighbouring pairs (the outermost two beyond either end) as a real.
    static value find(const value& key, const std::vector<value>& keys,
                      const std::vector<value>& values);

    const std::vector<point>& points() const { return points_; }
    int y_slope() const { return y_slope_; }

  private:
    std::vector<point> points_;               // ascending x
    std::vector<value> xs_, ys_;              // the same, by column
    std::vector<value> ysort_xs_, ysort_ys_;  // the points in ascending y, by column
    int y_slope_ = 0;
};

}  // namespace tarvic
