#pragma once
// Text helpers that every layer uses: blanks cut from the ends of a typed or read text, and the
// test whether a text is a decimal number.

#include <string>
#include <string_view>

namespace tarvic {

// The text without the white space (blank, tab, line ends, form feed, vertical tab) at its ends.
std::string trimmed(std::string_view text);

// Whether a decimal number may group its digits with single underscores between two digits
// (1_000), as a script's real-number reader takes it.
enum class digit_grouping { none, underscores };

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, nothing before or after. Scanned
// in one pass: a regular expression engine recurses per character and overflows the stack on a
// long enough text.
bool is_decimal_text(std::string_view text, digit_grouping grouping = digit_grouping::none);

}  // namespace tarvic
