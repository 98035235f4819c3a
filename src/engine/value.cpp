/*
 * Converts between values and text. Decimal texts are read with std::from_chars, so the process
 * locale never changes a result, and a decimal out of a double's range becomes infinity or zero as
 * beyond_the_largest decides from its digits. Reals print in a 12-digit general form or in the
 * shortest round-trip form, and integers print in decimal, binary or hexadecimal with any minus
 * sign before the prefix.
 */
#include "engine/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/text.h"

namespace tarvic {
namespace {

// Whether an unsigned decimal text that no double can hold is too large rather than too small:
// its first non-zero digit, moved by the exponent, stands at the units or above.
bool beyond_the_largest(std::string_view text) {
    std::size_t e = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        if (digits.starts_with('+'))
            digits.remove_prefix(1);
        // An exponent beyond long long is clamped to plus or minus 2^60, which is large enough to
        // decide the result and still safe to add to place.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec ==
            std::errc::result_out_of_range)
            exponent = digits.starts_with('-') ? -(1LL << 60) : (1LL << 60);
    }
    // Place is the power of ten of the first significant digit: "123.4" gives 3 - 0 - 1 = 2, and
    // "0.005" gives 1 - 4 = -3.
    auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
    auto first = static_cast<long long>(mantissa.find_first_not_of("0."));
    long long place = first < point ? point - first - 1 : point - first;
    return place + exponent >= 0;
}

}  // namespace

bool numerically_equal(const value& a, const value& b) {
    if (!a.is_number() || !b.is_number())
        return false;
    // Two wholes compare exactly, because through doubles 9007199254740993 and 9007199254740992
    // would both round to 2^53 and compare equal.
    if (a.is_whole() && b.is_whole())
        return a.whole() == b.whole();
    return a.as_real() == b.as_real();
}

std::optional<double> parse_decimal(std::string_view text) {
    const std::string number = trimmed(text);
    if (!is_decimal_text(number))
        return std::nullopt;
    return read_decimal(number);
}

double read_decimal(std::string_view text) {
    // Not strtod: it follows the process locale, which reads "3.8125" as 3 under a German one.
    bool negative = !text.empty() && text.front() == '-';
    // Both signs are stripped because from_chars takes no '+' and beyond_the_largest expects an
    // unsigned text; the sign goes back on at the end, so "-1e999" ends as minus infinity.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    double magnitude = 0.0;
    // On result_out_of_range from_chars leaves magnitude unchanged, so the overflow or underflow
    // value is chosen here.
    if (std::from_chars(text.data(), text.data() + text.size(), magnitude).ec ==
        std::errc::result_out_of_range)
        magnitude = beyond_the_largest(text) ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

value whole_if_integral(double real) {
    constexpr double whole_limit = 4611686018427387904.0;  // 2^62
    // For example 3.0 becomes the whole 3 while 2.5 and 1e19 stay real; the 2^62 bound keeps the
    // cast in range.
    if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < whole_limit)
        return static_cast<std::int64_t>(real);
    return real;
}

std::string to_text(const value& v) {
    if (v.is_whole())
        return std::to_string(v.whole());
    if (v.is_real())
        return real_text(v.real());
    if (v.is_text())
        return v.text();
    if (v.is_error())
        return v.error() ? v.error()->what() : "None";
    return "None";
}

std::string real_text(double real) {
    if (std::isnan(real))
        return "nan";
    if (std::isinf(real))
        return real < 0 ? "-inf" : "inf";
    // The "%.12g" form in every locale (snprintf would write a decimal comma under some).
    char buffer[32];
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::general, 12);
    std::string text(buffer, written.ptr);
    // For example 3.0 is written "3" and becomes "3.0", while 1e12 is written "1e+12" and stays as
    // it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string shortest_real_text(double real) {
    if (std::isnan(real))
        return "nan";
    if (std::isinf(real))
        return real < 0 ? "-inf" : "inf";
    char buffer[64];
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific);
    std::string text(buffer, written.ptr);
    // The shortest scientific form gives the decimal exponent: 1e16 gives "1e+16" (16, kept as it
    // is), while 123.0 gives "1.23e+02" (2) and is rewritten positionally as "123", then "123.0".
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    if (exponent < -4 || exponent >= 16)
        return text;
    written = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::fixed);
    text.assign(buffer, written.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string binary_digits(std::int64_t whole) {
    // Work on the magnitude as unsigned, so that the lowest int64 needs no special case.
    std::uint64_t magnitude =
        whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    std::string digits;
    // A do-while, so that zero still yields the single digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (magnitude & 1U)));
        magnitude >>= 1U;
    } while (magnitude != 0);
    return whole < 0 ? "-" + digits : digits;
}

std::string binary_text(std::int64_t whole, int width) {
    std::string digits = binary_digits(whole);
    std::string sign;
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    // Sign and prefix count towards width: binary_text(-5, 8) gives "-0b00101"; a smaller width
    // neither pads nor truncates.
    int used = static_cast<int>(sign.size() + 2 + digits.size());
    if (used < width)
        digits.insert(0, static_cast<std::size_t>(width - used), '0');
    return sign + "0b" + digits;
}

std::string hex_text(std::int64_t whole) {
    std::uint64_t magnitude =
        whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(magnitude));
    return std::string(whole < 0 ? "-0x" : "0x") + buffer;
}

}  // namespace tarvic
