#include "browser/channel_wrapper.h"

#include <cmath>
#include <limits>

#include <QString>

#include "core/console.h"

namespace tarvic {

namespace {

bool is_none_text(const std::string& text) {
    return QString::fromStdString(text).toLower() == "none";
}

// A real that is whole and fits becomes a whole number.
value whole_when_possible(double real) {
    constexpr double limit = 9.2e18;
    if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < limit) {
        return static_cast<std::int64_t>(real);
    }
    return real;
}

std::optional<double> read_real(const std::string& typed) {
    const auto real = parse_decimal(typed);
    if (!real || !std::isfinite(*real)) {
        return std::nullopt;
    }
    return real;
}

}  // namespace

value read_typed_value(const std::string& typed) {
    bool ok = false;
    const qlonglong whole = QString::fromStdString(typed).trimmed().toLongLong(&ok, 10);
    if (ok) {
        return static_cast<std::int64_t>(whole);
    }
    // The engine's reader, which the conversions use too, so that a text reads the same with and
    // without presets; beyond the largest real it gives an infinity, refused as out of range.
    if (const auto real = parse_decimal(typed)) {
        return *real;
    }
    return typed;
}

channel_wrapper::channel_wrapper(const Tarvic& chip, std::string name)
    : chip_(chip), name_(std::move(name)) {
    entry();  // an unknown name fails here, not at the first conversion
}

std::string channel_wrapper::get_description() const {
    return entry()->help;
}

std::vector<std::string> channel_wrapper::get_formats() const {
    return entry()->allowed_formats;
}

format_name channel_wrapper::get_default_format() const {
    const auto e = entry();
    if (e->allowed_formats.empty()) {
        return std::nullopt;
    }
    return e->active_format == "None" ? e->allowed_formats.front() : e->active_format;
}

std::vector<preset> channel_wrapper::get_presets() const {
    return entry()->presets;
}

std::string channel_wrapper::get_category() const {
    return entry()->category;
}

int channel_wrapper::get_size() const {
    return entry()->size;
}

bool channel_wrapper::is_writable() const {
    return entry()->writable;
}

bool channel_wrapper::is_signed_format(const format_name& format) const {
    if (!format) {
        return false;
    }
    const format_record* record = chip_.module().find_xml_format(*format);
    return record && record->is_signed;
}

std::string channel_wrapper::get_units(const format_name& format) const {
    if (!format || is_none_text(*format)) {
        return "";
    }
    return chip_.get_units_for_format(*format);
}

std::optional<std::pair<value, value>> channel_wrapper::shown_range(
    const format_name& format) const {
    return tarvic::shown_range(chip_, name_, format.value_or("None"));
}

value channel_wrapper::format(const value& data, const format_name& format,
                              bool use_presets) const {
    return chip_._format(name_, data, format.value_or("None"), use_presets);
}

value channel_wrapper::unformat(const value& data, const format_name& format,
                                bool use_presets) const {
    Tarvic::unformat_result result = unformat_checked(data, format, use_presets);
    if (!result.clamp_warning.empty()) {
        console::print(result.clamp_warning);
    }
    return result.raw;
}

Tarvic::unformat_result channel_wrapper::unformat_checked(const value& data,
                                                          const format_name& format,
                                                          bool use_presets) const {
    if (data.is_text() && data.text() == "None") {
        return {};
    }
    if (use_presets || (format && !chip_.get_formats(name_).empty())) {
        // Without a format the user sees and types raw counts, so numbers stay raw here too
        // rather than going through the field's active format.
        return chip_.unformat_checked(name_, data, format.value_or("None"));
    }
    if (data.is_text()) {
        if (const auto real = read_real(data.text())) {
            return {whole_when_possible(*real), {}};
        }
    }
    return {data, {}};
}

}  // namespace tarvic
