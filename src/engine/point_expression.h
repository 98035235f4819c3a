#pragma once
// The arithmetic of the point tables: decimal literals, constant names, + - * /, unary minus and
// parentheses. Constants take part as reals, literals without a point as whole numbers; a whole
// divided by a whole rounds down. Every failure is an expression_error.

#include <map>
#include <string>
#include <string_view>

#include "engine/value.h"

namespace tarvic {

// The result is a whole number or a finite real; a division by zero, an unknown name, bad syntax
// or a result that is no finite number fails.
value evaluate_point_expression(std::string_view text,
                                const std::map<std::string, double>& constants);

}  // namespace tarvic
