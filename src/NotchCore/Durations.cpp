/*
 * Converts between lengths of time and text, in both directions. For reading, parse lowercases the
 * input and picks parseClock or parseWords by whether it holds a colon; both take their numbers
 * from readNumber, and typedSeconds then fits the result to the setup's range. For writing, each
 * function splits a whole number of seconds with division and remainder, and fullText leaves the
 * wording to ICU. Doubles are checked or capped before they become integers, because converting
 * one that does not fit is undefined.
 */
#include "NotchCore/Durations.h"

#include "NotchCore/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace NotchCore::Durations {

namespace {

// Far beyond any real timer, and well inside a signed 64-bit count of seconds.
constexpr double kLongestClock = 1e15;
// About 31,700 years: longer lengths are not worth spelling out.
constexpr double kLongestSpelled = 1e12;

bool isSpaceOrTab(char32_t c)
{
    return c == U' ' || c == U'\t';
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Reads [+-]digits[.digits] at `i`; the number of code points read, 0 when there is none.
std::size_t readNumber(std::u32string_view text, std::size_t i, double* value)
{
    std::size_t end = i;
    if (end < text.size() && (text[end] == U'+' || text[end] == U'-'))
        ++end;
    // Marks the place after the sign, so that a lone "+" or "-" can be told from a number further
    // down.
    const std::size_t digits = end;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    // A fraction needs a digit after the point; ".5" alone is a number too.
    if (end + 1 < text.size() && text[end] == U'.' && isDigit(text[end + 1])) {
        end += 2;
        while (end < text.size() && isDigit(text[end]))
            ++end;
    }
    if (end == digits)
        return 0;
    // Every code point read is ASCII.
    std::string ascii;
    ascii.reserve(end - i);
    for (std::size_t k = i; k < end; ++k)
        ascii.push_back(static_cast<char>(text[k]));
    const bool negative = ascii.front() == '-';
    // from_chars does not accept a plus sign, so either sign is skipped here and a minus is
    // applied to the result.
    const char* first = ascii.data() + (ascii.front() == '+' || negative ? 1 : 0);
    const char* last = ascii.data() + ascii.size();
    double parsed = 0;
    const auto [stop, error] = std::from_chars(first, last, parsed, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range)
        parsed = std::numeric_limits<double>::infinity();
    else if (error != std::errc() || stop != last)
        return 0;
    *value = negative ? -parsed : parsed;
    return end - i;
}

// A piece of the clock form counts only when it is a number and nothing else.
std::optional<double> wholeNumber(std::u32string_view piece)
{
    double value = 0;
    const std::size_t read = readNumber(piece, 0, &value);
    if (read == 0 || read != piece.size())
        return std::nullopt;
    return value;
}

double parseClock(std::u32string_view text)
{
    std::vector<double> pieces;
    std::size_t start = 0;
    // The bound includes size() so that the text after a final colon is still visited as an empty
    // piece; start then moves past size() and the loop ends.
    while (start <= text.size()) {
        std::size_t stop = text.find(U':', start);
        if (stop == std::u32string_view::npos)
            stop = text.size();
        std::u32string_view piece = text.substr(start, stop - start);
        while (!piece.empty() && isSpaceOrTab(piece.front()))
            piece.remove_prefix(1);
        while (!piece.empty() && isSpaceOrTab(piece.back()))
            piece.remove_suffix(1);
        // A piece that is no number is dropped rather than counted as zero, so "1::30" is read
        // like "1:30" and gives 90.
        if (const auto value = wholeNumber(piece))
            pieces.push_back(*value);
        start = stop + 1;
    }
    double total = 0;
    // Each further piece moves the earlier ones up by a factor of 60: "1:05:00" goes 1, then 65,
    // then 3900. The number of pieces is not limited.
    for (double piece : pieces)
        total = total * 60 + piece;
    return total;
}

double parseWords(std::u32string_view text)
{
    double total = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (detail::isWhitespaceOrNewline(text[i])) {
            ++i;
            continue;
        }
        double value = 0;
        const std::size_t read = readNumber(text, i, &value);
        // Words and signs before a number are passed over one code point at a time, which is how
        // "set a timer for 5 minutes" reaches its 5.
        if (read == 0) {
            ++i;
            continue;
        }
        i += read;
        const std::size_t unitStart = i;
        // The run takes in spaces as well as letters, so it covers all the words up to the next
        // digit or punctuation, while only its first letter decides the unit. "1h 5m" gives 3600
        // and then 300, together 3900.
        while (i < text.size() && (u_isalpha(static_cast<UChar32>(text[i])) || isSpaceOrTab(text[i])))
            ++i;
        std::u32string_view unit = text.substr(unitStart, i - unitStart);
        while (!unit.empty() && isSpaceOrTab(unit.front()))
            unit.remove_prefix(1);
        const char32_t first = unit.empty() ? U'\0' : unit.front();
        // Having no unit counts as minutes, so "10" adds 600.
        total += value * (first == U'h' ? 3600 : first == U's' ? 1 : 60);
    }
    return total;
}

std::string plural(long long count, const char* one, const char* many)
{
    return count == 1 ? std::string("1 ") + one : std::to_string(count) + " " + many;
}

} // namespace

std::string clockText(double seconds)
{
    double whole = 0;
    // The comparison is false for NaN as well as for negative input, which leaves 0. The cap comes
    // before the cast, so infinity also fits a long long.
    if (seconds > 0)
        whole = std::ceil(std::min(seconds, kLongestClock));
    const auto total = static_cast<long long>(whole);
    char buffer[48];
    // The choice is made after rounding up, so 3599.5 shows as "1:00:00" and not as "60:00".
    if (total < 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total % 3600 / 60, total % 60);
    return buffer;
}

double parse(std::string_view text)
{
    const std::u32string lowered = detail::toUtf32(detail::lowercased(text));
    const double seconds =
        lowered.find(U':') != std::u32string::npos ? parseClock(lowered) : parseWords(lowered);
    // Two infinite parts of opposite sign add up to NaN, which counts as not understood.
    return std::isnan(seconds) ? 0 : seconds;
}

std::string spokenText(long long seconds)
{
    const long long s = std::max(seconds, 0LL);
    std::string out;
    const auto add = [&out](const std::string& part) {
        if (!out.empty())
            out += ' ';
        out += part;
    };
    if (s >= 3600)
        add(plural(s / 3600, "hour", "hours"));
    // The remainder is taken first: 3725 % 3600 is 125, and 125 / 60 gives 2 minutes.
    if (s % 3600 / 60 >= 1)
        add(plural(s % 3600 / 60, "minute", "minutes"));
    if (s % 60 > 0)
        add(plural(s % 60, "second", "seconds"));
    return out.empty() ? "0 minutes" : out;
}

std::string presetLabel(int minutes)
{
    // Integer division drops minutes beyond the full hours, so 90 gives "1hr".
    return minutes < 60 ? std::to_string(minutes) + "m" : std::to_string(minutes / 60) + "hr";
}

std::string presetHelp(int minutes)
{
    return minutes < 60 ? std::to_string(minutes) + " minute timer" : std::to_string(minutes / 60) + " hour timer";
}

std::optional<int> typedSeconds(double parsed)
{
    // Written as a negation so that NaN, which fails every comparison, is turned away too.
    if (!(parsed > 0))
        return std::nullopt;
    // Compared before any conversion, so an infinite or huge length is simply the largest.
    const double rounded = std::round(parsed);
    if (rounded >= kMaxSetupSeconds)
        return kMaxSetupSeconds;
    // A length below half a second rounds to 0 and is refused like 0 itself.
    if (rounded <= 0)
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<std::string> fullText(double seconds)
{
    return fullText(seconds, icu::Locale::getDefault().getName());
}

std::optional<std::string> fullText(double seconds, std::string_view localeId)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kLongestSpelled)
        return std::nullopt;
    // Rounding before the split lets 3599.6 become one hour instead of 59 minutes and 60 seconds.
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long parts[] = {total / 3600, total % 3600 / 60, total % 60};

    UErrorCode status = U_ZERO_ERROR;
    // A string_view need not end in a null character, so it is copied; the copy lives until the
    // locale has been built.
    const icu::Locale locale(std::string(localeId).c_str());
    if (locale.isBogus())
        return std::nullopt;
    icu::MeasureFormat format(locale, UMEASFMT_WIDTH_WIDE, status);
    if (U_FAILURE(status))
        return std::nullopt;

    using Make = icu::MeasureUnit* (*)(UErrorCode&);
    const Make units[] = {&icu::MeasureUnit::createHour, &icu::MeasureUnit::createMinute,
                          &icu::MeasureUnit::createSecond};
    std::vector<icu::Measure> measures;
    for (int k = 0; k < 3; ++k) {
        // Zero units are left out; with nothing left, the length is "0 seconds".
        if (parts[k] == 0 && !(k == 2 && measures.empty()))
            continue;
        // The caller owns the new unit until a Measure adopts it below, so it is deleted by hand
        // only when creating it failed.
        icu::MeasureUnit* unit = units[k](status);
        if (U_FAILURE(status)) {
            delete unit;
            return std::nullopt;
        }
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(parts[k])), unit, status);
        if (U_FAILURE(status))
            return std::nullopt;
    }
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    // ICU joins the parts with the locale's own separators and plural forms: 5400 arrives as 1
    // hour and 30 minutes, without seconds.
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace NotchCore::Durations
