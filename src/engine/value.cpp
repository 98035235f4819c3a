#include "engine/value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace tarvic {

bool numerically_equal(const value& a, const value& b) {
    if (!a.is_number() || !b.is_number())
        return false;
    if (a.is_whole() && b.is_whole())
        return a.whole() == b.whole();
    return a.as_real() == b.as_real();
}

std::optional<double> parse_decimal(std::string_view text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    static const std::regex decimal(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    std::string token(text);
    if (!std::regex_match(token, decimal))
        return std::nullopt;
    return std::strtod(token.c_str(), nullptr);
}

value whole_if_integral(double real) {
    constexpr double whole_limit = 4611686018427387904.0;  // 2^62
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
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.12g", real);
    std::string text(buffer);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string binary_digits(std::int64_t whole) {
    // Work on the magnitude as unsigned, so that the lowest int64 needs no special case.
    std::uint64_t magnitude =
        whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    std::string digits;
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
