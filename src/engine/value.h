#pragma once
// What a field read yields: nothing (absent), a whole number, a real number, a text (a preset name
// or input that is no number) or an error object. Whole and real numbers stay distinct: 1 and 1.0
// print differently and travel different roads through the conversions.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.h"

namespace tarvic {

class value {
  public:
    value() = default;
    template <std::integral T>
    requires(!std::same_as<T, bool>) value(T whole) : data_(static_cast<std::int64_t>(whole)) {}
    value(bool) = delete;  // a flag is no number: say 0 or 1
    value(double real) : data_(real) {}
    value(std::string text) : data_(std::move(text)) {}
    value(const char* text) : data_(std::string(text)) {}
    value(error_ptr err) : data_(std::move(err)) {}

    bool is_absent() const { return std::holds_alternative<std::monostate>(data_); }
    bool is_whole() const { return std::holds_alternative<std::int64_t>(data_); }
    bool is_real() const { return std::holds_alternative<double>(data_); }
    bool is_number() const { return is_whole() || is_real(); }
    bool is_text() const { return std::holds_alternative<std::string>(data_); }
    bool is_error() const { return std::holds_alternative<error_ptr>(data_); }

    // Each accessor requires the matching kind (std::bad_variant_access otherwise).
    std::int64_t whole() const { return std::get<std::int64_t>(data_); }
    double real() const { return std::get<double>(data_); }
    const std::string& text() const { return std::get<std::string>(data_); }
    const error_ptr& error() const { return std::get<error_ptr>(data_); }

    // A number of either kind as a real; requires is_number().
    double as_real() const { return is_whole() ? static_cast<double>(whole()) : real(); }

    // Same kind and same content; error objects compare by identity.
    bool operator==(const value&) const = default;

  private:
    std::variant<std::monostate, std::int64_t, double, std::string, error_ptr> data_;
};

// Numeric equality across kinds (1 == 1.0); false when either side is no number.
bool numerically_equal(const value& a, const value& b);

// A text that reads as a decimal number: optional sign, digits with an optional point, an
// optional exponent, blanks around it allowed ("0x10", "inf" and "1,5" are no numbers).
std::optional<double> parse_decimal(std::string_view text);

// The double nearest to a decimal text of the form parse_decimal accepts (blanks removed), the
// same whatever locale the process runs under: beyond the largest double it is an infinity,
// below the smallest a zero.
double read_decimal(std::string_view text);

// A real that is whole, and small enough for 62 bits, as a whole number; any other as it is.
value whole_if_integral(double real);

// The text of a value as the system's messages write it: whole numbers in decimal, reals by
// real_text, texts as they are, error objects by their message, absent as "None".
std::string to_text(const value& v);

// A real with at most 12 significant digits, no trailing zeros, exponent form below 1e-4 and from
// 1e12 on, and ".0" appended when the text has neither a point nor an exponent (3.0, 0.3, 1e+16).
std::string real_text(double real);

// The shortest text that reads back as the same real: positional from 1e-4 up to below 1e16
// (with ".0" when it has no point), exponent form outside (1e+16, 1.5e-05); "nan", "inf", "-inf".
std::string shortest_real_text(double real);

// "0x" and lower-case digits without leading zeros; a minus sign before the "0x" when negative.
std::string hex_text(std::int64_t whole);

// "0b" and binary digits, padded with zeros after the prefix to `width` characters in all
// (sign and prefix included); width 0 means no padding: binary_text(5) == "0b101".
std::string binary_text(std::int64_t whole, int width = 0);

// Plain binary digits without prefix, a minus sign when negative.
std::string binary_digits(std::int64_t whole);

}  // namespace tarvic
