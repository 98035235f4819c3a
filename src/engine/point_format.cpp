/*
 * Turns a format record's point table into the two conversions of a built format and collects
 * those formats into formatter tables. `prepare` evaluates the raw and real expressions pairwise
 * against the constants, sorts the pairs by raw value and tries once to build an interpolator,
 * keeping its refusal message if it fails. `transform_from_points` wraps that shared prepared
 * table in a lambda for one direction. `build_point_format` calls it once per direction, so each
 * record's expressions are evaluated twice. `rebuild_formatters` lays the results over a copy of
 * the previous table.
 */
#include "engine/point_format.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_errors.h"
#include "engine/interpolator.h"
#include "engine/point_expression.h"

namespace tarvic {
namespace {

// The evaluated point table of one conversion, checked once. The check is deterministic, so a
// table the interpolator refuses gives the same error at every conversion without being
// rebuilt each time.
struct prepared_points {
    // Empty exactly when the interpolator refused the points; `refusal` then holds that refusal's
    // message.
    std::optional<interpolator> lookup;
    std::string refusal;

    // Rethrows the stored refusal as a new interpolator_error on every call, so each conversion
    // fails with the same message.
    const interpolator& get() const {
        if (!lookup)
            throw interpolator_error(refusal);
        return *lookup;
    }
};

std::shared_ptr<const prepared_points> prepare(const std::vector<std::string>& raw_expressions,
                                               const std::vector<std::string>& real_expressions,
                                               const std::map<std::string, double>& constants) {
    std::vector<interpolator::point> points;
    // Pairs past the end of the shorter list are dropped, so 3 raw and 2 real expressions give 2
    // points.
    std::size_t count = std::min(raw_expressions.size(), real_expressions.size());
    // An expression_error here escapes `prepare`, so bad expressions fail while the format is
    // being built, unlike an interpolator refusal, which is stored.
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(evaluate_point_expression(raw_expressions[i], constants),
                            evaluate_point_expression(real_expressions[i], constants));
    // Stable, so points with equal raw values keep the order the record gave them when they reach
    // the interpolator.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return a.first.as_real() < b.first.as_real();
    });
    auto prepared = std::make_shared<prepared_points>();
    try {
        // Only interpolator_error is caught and stored; any other exception propagates out of
        // `prepare`.
        prepared->lookup.emplace(points);
    } catch (const interpolator_error& refused) {
        prepared->refusal = refused.what();
    }
    return prepared;
}

// The unformat input as a real: numbers directly, text through parse_decimal (so "2.5" gives 2.5),
// anything else fails with value_error.
double real_input(const value& v) {
    if (v.is_number())
        return v.as_real();
    if (v.is_text()) {
        if (auto parsed = parse_decimal(v.text()))
            return *parsed;
        throw value_error("could not convert string to float: '" + v.text() + "'");
    }
    throw value_error("a number is required, not '" + to_text(v) + "'");
}

}  // namespace

built_format identity_format() {
    auto same = [](const value& v) { return v; };
    return built_format{same, same, "No formatting applied to data.", false, ""};
}

conversion transform_from_points(const std::vector<std::string>& raw_expressions,
                                 const std::vector<std::string>& real_expressions,
                                 const std::string& direction,
                                 const std::map<std::string, double>& constants) {
    // Checked before `prepare`, so a bad direction fails without evaluating any expression.
    if (direction != "format" && direction != "unformat")
        throw value_error(
            "'transform_from_points()' requires one of either: 'format' or 'unformat'");
    auto points = prepare(raw_expressions, real_expressions, constants);
    if (direction == "format") {
        // An absent input returns before `get`, so it passes through even when the table was
        // refused; the interpolated y is forced to a real.
        return [points](const value& raw) -> value {
            if (raw.is_absent())
                return raw;
            return points->get().get_y_val(raw).as_real();
        };
    }
    return [points](const value& given) -> value {
        // The table is refused before the input is read, as a fresh build would be.
        const interpolator& lookup = points->get();
        // The interpolated raw value is rounded half away from zero, e.g. an x of 2.5 gives 3.
        return round_half_away(lookup.get_x_val(real_input(given)).as_real());
    };
}

built_format build_point_format(const format_record& record,
                                const std::map<std::string, double>& constants) {
    std::vector<std::string> raw, real;
    for (const auto& [raw_expression, real_expression] : record.points) {
        raw.push_back(raw_expression);
        real.push_back(real_expression);
    }
    // Each direction runs `prepare` on its own, so the two conversions share no prepared table.
    return built_format{transform_from_points(raw, real, "format", constants),
                        transform_from_points(raw, real, "unformat", constants), record.description,
                        record.is_signed, record.transformed_units};
}

formatter_table rebuild_formatters(const formatter_table& previous,
                                   const std::vector<named_format>& records,
                                   const std::map<std::string, double>& constants) {
    // Works on a copy and returns it only at the end, so a throwing record leaves `previous`
    // unchanged; names not among the records or "None" carry over.
    formatter_table table = previous;
    table["None"] = identity_format();
    for (const auto& [name, record] : records)
        table[name] = build_point_format(record, constants);
    return table;
}

value round_half_away(double real) {
    // NaN is refused here; infinities go on to whole_if_integral and remain reals.
    if (std::isnan(real))
        throw value_error("cannot convert float NaN to integer");
    // Far beyond every field the rounded value stays a real, for the caller's clamping.
    return whole_if_integral(std::round(real));
}

}  // namespace tarvic
