/*
 * Converts between UTF-8, UTF-32 and ICU text so that trimming, case mapping and matching work on
 * characters and not on bytes, and hands the results back as UTF-8. Trimming goes through UTF-32,
 * where one index is one code point; case mapping and regular expressions go through ICU text.
 * Replacing and number reading need no conversion and work on the bytes directly.
 */
#include "NotchCore/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <charconv>

namespace NotchCore::detail {

std::u32string toUtf32(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it read and sets c negative when that was ill-formed.
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buffer, n, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
        // Surrogates and values above 0x10FFFF have no UTF-8 form; they are left out, not
        // replaced.
        if (error)
            continue;
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

icu::UnicodeString fromUtf8(std::string_view utf8)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toStd(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string lowercased(std::string_view utf8)
{
    // The root locale keeps "I" turning into "i" even on a system set to Turkish.
    return toStd(fromUtf8(utf8).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view utf8)
{
    return toStd(fromUtf8(utf8).toUpper(icu::Locale::getRoot()));
}

bool isWhitespaceOrNewline(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string trimmed(std::string_view utf8, bool (*drop)(char32_t))
{
    // The whole text is decoded and encoded again, so ill-formed bytes in the middle also come out
    // as U+FFFD.
    const std::u32string text = toUtf32(utf8);
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && drop(text[first]))
        ++first;
    while (last > first && drop(text[last - 1]))
        --last;
    return toUtf8(std::u32string_view(text).substr(first, last - first));
}

std::string trimmed(std::string_view utf8, std::u32string_view chars)
{
    const std::u32string text = toUtf32(utf8);
    const auto first = text.find_first_not_of(chars);
    if (first == std::u32string::npos)
        return {};
    const auto last = text.find_last_not_of(chars);
    // `last` is the index of a kept code point, hence the + 1: "--a-" trimmed of "-" has first and
    // last at 2 and length 1.
    return toUtf8(std::u32string_view(text).substr(first, last - first + 1));
}

std::string trimmedWhitespace(std::string_view utf8)
{
    return trimmed(utf8, &isWhitespaceOrNewline);
}

std::string replacedAll(std::string_view text, std::string_view what, std::string_view with)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Going on behind the match keeps inserted text from being searched again: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (std::size_t at; (at = text.find(what, from)) != std::string_view::npos; from = at + what.size()) {
        out.append(text.substr(from, at - from));
        out.append(with);
    }
    out.append(text.substr(from));
    return out;
}

std::optional<double> decimalValue(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if ((c < '0' || c > '9') && c != '.')
            return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // Reading "1.2.3" stops at the second point, short of the end, while a lone point is an error
    // at once.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

Regex::Regex(std::string_view pattern, bool caseInsensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    m_pattern.reset(
        icu::RegexPattern::compile(fromUtf8(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    // A null pattern is the only record of a failed compile; firstMatch() tests for it.
    if (U_FAILURE(status))
        m_pattern.reset();
}

std::optional<std::vector<std::string>> Regex::firstMatch(std::string_view utf8) const
{
    if (!m_pattern)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this text without copying it, so it must live longer; declared first,
    // it is destroyed last.
    const icu::UnicodeString text = fromUtf8(utf8);
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(text, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    std::vector<std::string> groups;
    // groupCount() leaves out group 0, the whole match, so the loop includes the count itself.
    for (int32_t i = 0; i <= matcher->groupCount(); ++i) {
        groups.push_back(toStd(matcher->group(i, status)));
        if (U_FAILURE(status))
            return std::nullopt;
    }
    return groups;
}

} // namespace NotchCore::detail
