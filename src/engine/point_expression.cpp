/*
 * Evaluates a point expression made of numbers, named constants, + - * / and parentheses to a
 * whole or real value by recursive descent. One text position is shared across the grammar
 * methods. Whole operands stay whole and are checked for 64-bit overflow. Any real operand, and
 * every constant, makes the result real, and that result must stay finite. Every failure becomes
 * an expression_error that quotes the whole text and the reason.
 */
#include "engine/point_expression.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/engine_errors.h"

namespace tarvic {
namespace {

// Recursive descent over: sum := product (('+'|'-') product)*, product := unary (('*'|'/')
// unary)*, unary := '-' unary | primary, primary := literal | name | '(' sum ')'.
class parser {
  public:
    // The parser holds a view of the text and a reference to the constants, so both must outlive
    // it; evaluate_point_expression uses it for one call only.
    parser(std::string_view text, const std::map<std::string, double>& constants)
        : text_(text), constants_(constants) {}

    value evaluate() {
        value result = sum();
        skip_blanks();
        // Everything but blanks must be consumed: "1 2" stops after 1 and fails on '2'.
        if (pos_ != text_.size())
            fail("unexpected '" + std::string(1, text_[pos_]) + "'");
        return result;
    }

  private:
    [[noreturn]] void fail(const std::string& what) const {
        throw expression_error("cannot evaluate point expression '" + std::string(text_) +
                               "': " + what);
    }

    void skip_blanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    bool accept(char c) {
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    value sum() {
        // The loop makes operators left-associative: "10 - 2 - 3" is (10 - 2) - 3 = 5.
        value result = product();
        for (;;) {
            if (accept('+'))
                result = apply('+', result, product());
            else if (accept('-'))
                result = apply('-', result, product());
            else
                return result;
        }
    }

    value product() {
        value result = unary();
        for (;;) {
            if (accept('*'))
                result = apply('*', result, unary());
            else if (accept('/'))
                result = apply('/', result, unary());
            else
                return result;
        }
    }

    value unary() {
        if (!accept('-'))
            return primary();
        // The recursion lets minus signs stack, so "--3" is 3. A literal cannot produce INT64_MIN,
        // but -(0-9223372036854775807-1) reaches it and has no 64-bit negation.
        value operand = unary();
        if (operand.is_real())
            return -operand.real();
        if (operand.whole() == INT64_MIN)
            fail("number out of range");
        return -operand.whole();
    }

    value primary() {
        skip_blanks();
        if (accept('(')) {
            value inner = sum();
            if (!accept(')'))
                fail("missing ')'");
            return inner;
        }
        if (pos_ >= text_.size())
            fail("missing operand");
        char c = text_[pos_];
        // A leading '.' also starts a number, so ".5" reads as 0.5.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return literal();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            return constant();
        fail("unexpected '" + std::string(1, c) + "'");
    }

    value literal() {
        std::size_t start = pos_;
        bool is_real = false;
        auto digits = [&] {
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        };
        digits();
        // A fraction or exponent makes the literal real even if its value is whole: "2.0" and
        // "1e3" are real, "2" is whole.
        if (pos_ < text_.size() && text_[pos_] == '.') {
            is_real = true;
            ++pos_;
            digits();
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            is_real = true;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            std::size_t exponent_start = pos_;
            digits();
            // An exponent needs digits, so "1e" and "1e+" fail rather than reading as 1.
            if (pos_ == exponent_start)
                fail("bad number");
        }
        std::string token(text_.substr(start, pos_ - start));
        // Only a lone '.' has no digit; "5." and ".5" both pass.
        if (token == ".")
            fail("bad number");
        if (is_real)
            return finite(read_decimal(token));
        // errno is cleared first because strtoll leaves it unchanged on success;
        // 9223372036854775808 sets ERANGE.
        errno = 0;
        long long whole = std::strtoll(token.c_str(), nullptr, 10);
        if (errno == ERANGE)
            fail("number out of range");
        return static_cast<std::int64_t>(whole);
    }

    value constant() {
        std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        std::string name(text_.substr(start, pos_ - start));
        auto it = constants_.find(name);
        if (it == constants_.end())
            fail("no constant named '" + name + "'");
        // Constants are reals, so a name always yields a real and pulls every operation it meets
        // into real arithmetic.
        return finite(it->second);
    }

    value finite(double real) const {
        if (!std::isfinite(real))
            fail("the result is not a finite number");
        return real;
    }

    value apply(char op, const value& a, const value& b) const {
        // Whole arithmetic applies only when both sides are whole, so "1/2" is 0 while "1.0/2" is
        // 0.5.
        if (a.is_whole() && b.is_whole())
            return apply_whole(op, a.whole(), b.whole());
        double x = a.as_real(), y = b.as_real();
        switch (op) {
            case '+':
                return finite(x + y);
            case '-':
                return finite(x - y);
            case '*':
                return finite(x * y);
            default:
                // A real zero divisor is refused outright instead of giving an infinity.
                if (y == 0.0)
                    fail("division by zero");
                return finite(x / y);
        }
    }

    value apply_whole(char op, std::int64_t a, std::int64_t b) const {
        std::int64_t result = 0;
        bool overflow = false;
        switch (op) {
            case '+':
                overflow = __builtin_add_overflow(a, b, &result);
                break;
            case '-':
                overflow = __builtin_sub_overflow(a, b, &result);
                break;
            case '*':
                overflow = __builtin_mul_overflow(a, b, &result);
                break;
            default:
                if (b == 0)
                    fail("division by zero");
                // Its quotient, 2^63, is the only 64-bit division result that does not fit.
                if (a == INT64_MIN && b == -1)
                    fail("number out of range");
                result = a / b;
                // -7/2 truncates to -3, but the remainder -1 is nonzero and the signs differ, so
                // the result becomes -4; 7/2 stays 3.
                if ((a % b != 0) && ((a < 0) != (b < 0)))
                    --result;  // round down, not toward zero
        }
        if (overflow)
            fail("number out of range");
        return result;
    }

    std::string_view text_;
    const std::map<std::string, double>& constants_;
    std::size_t pos_ = 0;
};

}  // namespace

value evaluate_point_expression(std::string_view text,
                                const std::map<std::string, double>& constants) {
    // A fresh parser starts at position 0 for each call, so calls share no state.
    return parser(text, constants).evaluate();
}

}  // namespace tarvic
