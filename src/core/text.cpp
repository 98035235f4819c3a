/*
 * Trims white space and tests whether a text is a decimal number with a hand-written scanner. Each
 * helper moves a shared index `at` forward past a sign or a run of digits. is_decimal_text calls
 * them in the order the number grammar gives and succeeds only when the index ends exactly at the
 * text's end.
 */
#include "core/text.h"

#include <cctype>

namespace tarvic {
namespace {

constexpr const char* white_space = " \t\n\r\f\v";

// isdigit needs an unsigned char value; a plain char above 127 would reach it as a negative
// number.
bool is_digit(std::string_view text, std::size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

// Moves `at` past a run of digits (with the grouping allowed) and says whether there was one.
bool skip_digits(std::string_view text, std::size_t& at, digit_grouping grouping) {
    if (!is_digit(text, at))
        return false;
    // An underscore is taken only with a digit right after it, and never first, so "1_000" is one
    // run while "1__0" and "1_" stop at the underscore.
    for (;;) {
        if (is_digit(text, at))
            ++at;
        else if (grouping == digit_grouping::underscores && at < text.size() && text[at] == '_' &&
                 is_digit(text, at + 1))
            ++at;
        else
            return true;
    }
}

void skip_sign(std::string_view text, std::size_t& at) {
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
}

}  // namespace

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(white_space);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(white_space) - first + 1));
}

bool is_decimal_text(std::string_view text, digit_grouping grouping) {
    std::size_t at = 0;
    skip_sign(text, at);
    bool digits = skip_digits(text, at, grouping);
    if (at < text.size() && text[at] == '.') {
        ++at;
        // "5." and ".5" both count, but a lone "." leaves `digits` false and fails.
        digits = skip_digits(text, at, grouping) || digits;
    }
    if (!digits)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        skip_sign(text, at);
        if (!skip_digits(text, at, grouping))
            return false;
    }
    return at == text.size();
}

}  // namespace tarvic
