#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers of the answer providers over UTF-8 strings, with ICU's case mapping
// and regular expressions. Internal to the library.
namespace NotchCore::detail {

/// `utf8` as ICU text, and ICU text as UTF-8.
icu::UnicodeString fromUtf8(std::string_view utf8);
std::string toStd(const icu::UnicodeString& text);

/// Code points of `utf8`; an ill-formed byte sequence becomes U+FFFD.
std::u32string toUtf32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);

/// Full Unicode case mapping, independent of the locale.
std::string lowercased(std::string_view utf8);
std::string uppercased(std::string_view utf8);

/// White space and line breaks (Unicode's White_Space property).
bool isWhitespaceOrNewline(char32_t c);

/// `utf8` without the code points at either end for which `drop` holds.
std::string trimmed(std::string_view utf8, bool (*drop)(char32_t));
/// `utf8` without the code points at either end that are in `chars`.
std::string trimmed(std::string_view utf8, std::u32string_view chars);
/// `utf8` without white space and line breaks at either end.
std::string trimmedWhitespace(std::string_view utf8);

/// `text` with every occurrence of `what` replaced by `with`.
std::string replacedAll(std::string_view text, std::string_view what, std::string_view with);

/// A run of ASCII digits and points read as a decimal number; nothing when it
/// holds anything else, does not read whole (two points, a lone point) or is out of range.
std::optional<double> decimalValue(std::string_view text);

/// A regular expression compiled once and usable from any thread.
class Regex {
public:
    explicit Regex(std::string_view pattern, bool caseInsensitive = false);

    /// The groups of the first match in `utf8` (0 = the whole match, an empty string
    /// for a group that took no part); nothing without a match, or when the pattern
    /// did not compile.
    std::optional<std::vector<std::string>> firstMatch(std::string_view utf8) const;

private:
    std::unique_ptr<icu::RegexPattern> m_pattern;
};

} // namespace NotchCore::detail
