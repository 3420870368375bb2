/*
 * Evaluates arithmetic typed as text and formats the result for the current locale. calculate()
 * normalises the query, tries the "a% of b" form, and otherwise rewrites the symbols to plain
 * ASCII and runs the Parser. The parser's methods call each other from the loosest binding to the
 * tightest, sharing m_index as the read position, and an empty optional from one of them ends the
 * whole evaluation. Both paths format their numbers with fmt().
 */
#include "NotchCore/MediaText.h"
#include "NotchCore/SmartAnswers.h"
#include "NotchCore/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <charconv>
#include <cmath>

namespace NotchCore::SmartAnswers {

namespace {

using detail::split;

constexpr std::string_view kQuestionPrefixes[] = {"what is ", "what's ", "calculate ", "calc "};
constexpr std::string_view kAllowed = "0123456789.+-*/^()% ";
constexpr std::string_view kOperators = "+-*/^%";

// Every level of the grammar that can nest ("(", a sign, "^") counts against this,
// so a pasted wall of brackets gives no answer instead of exhausting the stack.
constexpr int kMaxDepth = 256;

/// One evaluation: recursive descent over the cleaned expression, index only moves forward.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) { }

    std::size_t index() const { return m_index; }

    std::optional<double> parseExpression()
    {
        auto value = parseTerm();
        // Looping here makes the operators left-associative: 10-4-3 is (10-4)-3 = 3.
        while (value && (peek() == '+' || peek() == '-')) {
            const char op = m_text[m_index++];
            const auto rhs = parseTerm();
            if (!rhs)
                return std::nullopt;
            *value = op == '+' ? *value + *rhs : *value - *rhs;
        }
        return value;
    }

private:
    // Counts one level for as long as it lives, so each early return gives the level back by
    // itself.
    struct Nesting {
        explicit Nesting(int& depth) : depth(depth) { ++depth; }
        ~Nesting() { --depth; }
        bool tooDeep() const { return depth > kMaxDepth; }
        int& depth;
    };

    // The '\0' at the end matches no operator, so callers need no bounds check of their own.
    char peek() const { return m_index < m_text.size() ? m_text[m_index] : '\0'; }

    std::optional<double> parseTerm()
    {
        auto value = parsePower();
        // Division by zero is not stopped here; calculate() refuses a final value that isn't
        // finite.
        while (value && (peek() == '*' || peek() == '/')) {
            const char op = m_text[m_index++];
            const auto rhs = parsePower();
            if (!rhs)
                return std::nullopt;
            *value = op == '*' ? *value * *rhs : *value / *rhs;
        }
        return value;
    }

    // Right-associative, and the base is a unary: 2^3^2 = 512, -2^2 = 4.
    std::optional<double> parsePower()
    {
        // Each operand passes through here, so a bracket costs two levels, this one and the one in
        // parseAtom(): 127 nested pairs still parse, 128 don't.
        const Nesting nesting(m_depth);
        if (nesting.tooDeep())
            return std::nullopt;
        const auto base = parseUnary();
        if (!base || peek() != '^')
            return base;
        ++m_index;
        // The exponent may carry a sign, as it reaches parseUnary() again: 2^-1 = 0.5.
        const auto exponent = parsePower();
        if (!exponent)
            return std::nullopt;
        return std::pow(*base, *exponent);
    }

    std::optional<double> parseUnary()
    {
        const char c = peek();
        if (c != '-' && c != '+')
            return parsePostfix();
        const Nesting nesting(m_depth);
        if (nesting.tooDeep())
            return std::nullopt;
        ++m_index;
        // Signs can be stacked (--5 = 5), and "%" is applied before them: -50% is -(0.5).
        const auto value = parseUnary();
        if (!value)
            return std::nullopt;
        return c == '-' ? -*value : *value;
    }

    // "%" is a percentage, never a remainder: 50% = 0.5, 10+5% = 10.05.
    std::optional<double> parsePostfix()
    {
        auto value = parseAtom();
        while (value && peek() == '%') {
            ++m_index;
            *value /= 100;
        }
        return value;
    }

    std::optional<double> parseAtom()
    {
        if (peek() == '(') {
            const Nesting nesting(m_depth);
            if (nesting.tooDeep())
                return std::nullopt;
            ++m_index;
            const auto value = parseExpression();
            if (!value || peek() != ')')
                return std::nullopt;
            ++m_index;
            return value;
        }
        // Takes the whole run of digits and dots and leaves it to decimalValue() whether that is a
        // number.
        const std::size_t start = m_index;
        while (m_index < m_text.size()
               && ((m_text[m_index] >= '0' && m_text[m_index] <= '9') || m_text[m_index] == '.'))
            ++m_index;
        return detail::decimalValue(m_text.substr(start, m_index - start));
    }

    // Only a view: the string given to the constructor must outlive the parser and stay unchanged.
    std::string_view m_text;
    std::size_t m_index = 0;
    int m_depth = 0;
};

std::string normalised(std::string_view query)
{
    std::string text = detail::trimmed(detail::trimmedWhitespace(detail::lowercased(query)), U"=? ");
    // Prefixes are tried once each, in table order: "what is calc 2+2" loses both, while "calc
    // what is 2+2" loses only "calc ".
    for (std::string_view prefix : kQuestionPrefixes) {
        if (std::string_view(text).starts_with(prefix))
            text.erase(0, prefix.size());
    }
    return text;
}

std::optional<Conversion> percentOf(const std::string& text)
{
    static const detail::Regex pattern(R"(^([\d.,]+)\s*%\s*of\s*([\d.,]+)$)");
    if (!pattern.firstMatch(text))
        return std::nullopt;
    // The pattern has fixed the shape, so cutting at "%of" leaves the two numbers. "15% of 1,200"
    // becomes "15" and "1,200", the comma is dropped, and the result is 180.
    const auto pieces = split(detail::replacedAll(text, " ", ""), "%of");
    if (pieces.size() != 2)
        return std::nullopt;
    const auto a = detail::decimalValue(detail::replacedAll(pieces[0], ",", ""));
    const auto b = detail::decimalValue(detail::replacedAll(pieces[1], ",", ""));
    if (!a || !b)
        return std::nullopt;
    return Conversion{fmt(*a) + "% of " + fmt(*b), fmt(*a / 100 * *b), std::nullopt};
}

} // namespace

std::optional<Conversion> calculate(std::string_view query)
{
    const std::string text = normalised(query);
    // Must come before the character check below, which would refuse the letters of "of".
    if (auto answer = percentOf(text))
        return answer;

    std::string expression = text;
    expression = detail::replacedAll(expression, "\u00D7", "*");
    expression = detail::replacedAll(expression, "x", "*");
    expression = detail::replacedAll(expression, "\u00F7", "/");
    expression = detail::replacedAll(expression, "\u2212", "-");
    // Commas count as digit grouping: 1,000+1 is 1001.
    expression = detail::replacedAll(expression, ",", "");
    // Only ASCII is allowed, so checking bytes checks every code point.
    if (expression.empty() || expression.find_first_not_of(kAllowed) != std::string::npos
        || expression.find_first_of(kOperators) == std::string::npos
        || expression.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    // The parser has no rule for spaces and would stop at the first one.
    expression = detail::replacedAll(expression, " ", "");

    Parser parser(expression);
    const auto value = parser.parseExpression();
    // The index test refuses leftovers: for "2+3)" the parser returns 5 but stops before the
    // bracket.
    if (!value || parser.index() != expression.size() || !std::isfinite(*value))
        return std::nullopt;
    return Conversion{detail::trimmed(query, U" \t"), fmt(*value), std::nullopt};
}

std::string fmt(double value)
{
    const double magnitude = std::fabs(value);
    const int fractionDigits = magnitude < 1 ? 6 : magnitude < 100 ? 4 : 2;
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                               .precision(icu::number::Precision::maxFraction(fractionDigits))
                               .formatDouble(value, status);
    std::string text;
    if (U_SUCCESS(status))
        formatted.toString(status).toUTF8String(text);
    if (U_FAILURE(status) || text.empty()) {
        char buffer[32];
        // If ICU fails, this writes the shortest digits that read back as the same double, without
        // locale. 32 bytes hold any double, and result.ptr marks the end because no terminator is
        // written.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.assign(buffer, result.ptr);
    }
    return text;
}

} // namespace NotchCore::SmartAnswers
