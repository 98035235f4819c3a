/*
 * Converts between one chip entry's raw values and what the pages show, each time through the
 * entry's default format as get_default_format picks it. Formatting, checked unformatting, units
 * and the shown range are handed to the Tarvic object. Only when presets are off and the entry
 * allows no format is typed text read here, by number_or_text. The table span evaluates the
 * format's point table itself, and the tooltip gathers the entry's help, presets and category into
 * rich text.
 */
#include "shell/field_formatter.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/console.h"
#include "engine/engine_errors.h"
#include "engine/point_expression.h"
#include "engine/tarvic.h"

namespace tarvic {

namespace {

// A typed number: whole when it has no fraction, real otherwise; the text itself otherwise. An
// infinity, not-a-number or a whole number beyond 64 bits is refused: no field holds it.
value number_or_text(const std::string& text, const std::string& name) {
    // Whole numbers are tried first, so "12" stays whole. "12.0" fails toLongLong, reads as the
    // real 12.0, and then returns as the whole 12 because it has no fraction; "1.5" stays real;
    // "abc" comes back as text.
    bool ok = false;
    const QString typed = QString::fromStdString(text).trimmed();
    const qlonglong whole = typed.toLongLong(&ok);
    if (ok) {
        return value(static_cast<std::int64_t>(whole));
    }
    const double real = typed.toDouble(&ok);
    if (!ok) {
        return value(text);
    }
    constexpr double beyond_64_bits = 9223372036854775808.0;  // 2^63
    // With >= every real that passes lies strictly inside ±2^63, so the cast to a 64-bit whole
    // number below is always defined.
    if (!std::isfinite(real) || std::fabs(real) >= beyond_64_bits) {
        throw value_error("'" + text + "' is out of range for " + name);
    }
    if (real == std::trunc(real)) {
        return value(static_cast<std::int64_t>(real));
    }
    return value(real);
}

}  // namespace

bool shown_with_presets(const std::string& name) {
    static const std::set<std::string> names = {
        "charger_state", "charge_status", "cell_count", "chem", "mppt_en", "thermistor_voltage"};
    return names.contains(name);
}

field_formatter::field_formatter(const Tarvic& chip, std::string name)
    : chip_(chip), name_(std::move(name)) {
    chip_.entry(name_);  // refuses a name that is no entry
}

std::optional<std::string> field_formatter::get_default_format() const {
    const auto entry = chip_.entry(name_);
    if (entry->allowed_formats.empty()) {
        return std::nullopt;
    }
    // "None" as the active format means none was chosen, so the first allowed format stands in.
    if (entry->active_format != "None") {
        return entry->active_format;
    }
    return entry->allowed_formats.front();
}

value field_formatter::format(const value& raw, bool use_presets) const {
    // An entry that allows no format is passed "None", the same word the entry uses for no chosen
    // format.
    return chip_._format(name_, raw, get_default_format().value_or("None"), use_presets);
}

value field_formatter::unformat(const std::string& text, bool use_presets) const {
    Tarvic::unformat_result converted = unformat_checked(text, use_presets);
    if (!converted.clamp_warning.empty()) {
        console::print(converted.clamp_warning);
    }
    return converted.raw;
}

Tarvic::unformat_result field_formatter::unformat_checked(const std::string& text,
                                                          bool use_presets) const {
    // The literal text "None" gives a default result: an empty raw value and no clamp warning.
    if (text == "None") {
        return {};
    }
    const auto format_name = get_default_format();
    // Without presets and without a format the chip has nothing to convert through, so the text is
    // read as a plain number.
    if (use_presets || format_name) {
        return chip_.unformat_checked(name_, value(text), format_name);
    }
    return {number_or_text(text, name_), {}};
}

std::string field_formatter::units() const {
    const auto format_name = get_default_format();
    return format_name ? chip_.get_units_for_format(*format_name) : std::string();
}

std::optional<std::pair<double, double>> field_formatter::shown_range() const {
    const auto range = tarvic::shown_range(chip_, name_, get_default_format().value_or("None"));
    if (!range) {
        return std::nullopt;
    }
    // The chip's ends are typed values; the pages get them as reals.
    return std::pair{range->first.as_real(), range->second.as_real()};
}

std::optional<std::pair<double, double>> field_formatter::table_span() const {
    const auto format_name = get_default_format();
    const format_record* record =
        format_name ? chip_.module().find_xml_format(*format_name) : nullptr;
    if (!record) {
        return std::nullopt;
    }
    const auto constants = chip_.module().real_constants();
    std::optional<std::pair<double, double>> span;
    // Each point's second part is evaluated against the module's current real constants. For
    // points evaluating to 3, 1 and 2 the span goes (3,3), then (1,3), and stays (1,3). A table
    // without points leaves the span absent.
    for (const auto& point : record->points) {
        const double v = evaluate_point_expression(point.second, constants).as_real();
        span =
            span ? std::pair{std::min(span->first, v), std::max(span->second, v)} : std::pair{v, v};
    }
    return span;
}

QString field_formatter::tooltip() const {
    const auto entry = chip_.entry(name_);
    QString text = QString("<p><b>%1</b></p>").arg(QString::fromStdString(name_));
    if (!entry->help.empty()) {
        text += QString("<p>%1</p>").arg(QString::fromStdString(entry->help).toHtmlEscaped());
    }
    if (!entry->presets.empty()) {
        text += "<p><table border=\"0.2\"><tr><th>Preset Name:</th><th>Preset Value:</th></tr>";
        std::set<std::string> shown;
        for (const auto& p : entry->presets) {
            // A preset name that repeats is listed once, with the value of its first occurrence.
            if (shown.insert(p.name).second) {
                text += QString("<tr><td>%1</td><td>%2</td></tr>")
                            .arg(QString::fromStdString(p.name))
                            .arg(p.value);
            }
        }
        text += "</table></p>";
    }
    text += QString("<p><table border=\"0.2\"><tr><th>Category:</th><td>%1</td></tr></table></p>")
                .arg(QString::fromStdString(entry->category));
    return text;
}

}  // namespace tarvic
