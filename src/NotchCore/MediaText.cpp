/*
 * Cuts, trims and replaces in UTF-8 text. Work that depends on single characters decodes them
 * first, through ICU for patterns and UTF-32 for line breaks; split, joined and cutSuffix handle
 * plain bytes, which is enough for exact matches.
 */
#include "NotchCore/MediaText.h"

#include "NotchCore/UnicodeText.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace NotchCore::detail {

namespace {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrTab(char32_t c)
{
    // Tab is a control character to ICU, not a space separator, so it needs its own test; the
    // category does include the no-break space.
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

} // namespace

Replacer::Replacer(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    m_pattern.reset(icu::RegexPattern::compile(fromUtf8(pattern), 0, where, status));
    if (U_FAILURE(status))
        m_pattern.reset();
}

Replacer::~Replacer() = default;

std::string Replacer::replaceAll(std::string_view utf8, std::string_view with) const
{
    if (!m_pattern)
        return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = fromUtf8(utf8);
    // The matcher refers to text without copying it, so text must outlive it; a matcher per call
    // leaves the shared pattern unchanged.
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(text, status));
    if (U_FAILURE(status))
        return std::string(utf8);
    // The replacement is literal text: "$" and "\" in it mean nothing.
    std::string literal;
    for (char c : with) {
        if (c == '$' || c == '\\')
            literal.push_back('\\');
        literal.push_back(c);
    }
    const icu::UnicodeString replacement = fromUtf8(literal);
    const icu::UnicodeString result = matcher->replaceAll(replacement, status);
    if (U_FAILURE(status))
        return std::string(utf8);
    std::string out;
    result.toUTF8String(out);
    return out;
}

std::vector<std::string> splitLines(std::string_view utf8)
{
    const std::u32string text = toUtf32(utf8);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The end of the text closes the last piece like a break, so empty text gives one empty
        // piece.
        if (i == text.size() || isLineBreak(text[i])) {
            lines.push_back(toUtf8(std::u32string_view(text).substr(from, i - from)));
            from = i + 1;
        }
    }
    return lines;
}

std::string trimmedSpaces(std::string_view utf8)
{
    return trimmed(utf8, &isSpaceOrTab);
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // The search resumes behind each separator; an empty one would never move from forward, and
    // the loop would not end.
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + separator.size())
        pieces.emplace_back(text.substr(from, at - from));
    // The rest is added even when empty, so there is at least one piece, which titledItem relies
    // on when it takes the front.
    pieces.emplace_back(text.substr(from));
    return pieces;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

bool cutSuffix(std::string& text, std::string_view suffix)
{
    if (!text.ends_with(suffix))
        return false;
    text.resize(text.size() - suffix.size());
    return true;
}

} // namespace NotchCore::detail
