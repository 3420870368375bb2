/*
 * Splits UTF-8 text into graphemes or sentences through one helper that walks an ICU break
 * iterator over a UTF-16 copy. Counting, prefixing and splitting differ only in what they do with
 * the pieces. The code point tests and the secret mask stand apart and need no iterator.
 */
#include "NotchCore/AnswerText.h"
#include "NotchCore/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace NotchCore::detail {

namespace {

// The sentences or the characters of `text`. Without ICU's break data the
// whole text is one piece.
std::vector<icu::UnicodeString> pieces(const icu::UnicodeString& text, bool bySentence)
{
    std::vector<icu::UnicodeString> out;
    if (text.isEmpty())
        return out;
    UErrorCode status = U_ZERO_ERROR;
    // Sentence rules use the English locale and character rules the root locale, so results do not
    // change with the user's system locale.
    std::unique_ptr<icu::BreakIterator> breaks(
        bySentence ? icu::BreakIterator::createSentenceInstance(icu::Locale::getEnglish(), status)
                   : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) {
        out.push_back(text);
        return out;
    }
    // The iterator refers to `text` rather than owning it, so `text` must stay alive and unchanged
    // during the walk.
    breaks->setText(text);
    int32_t start = breaks->first();
    // Each boundary ends one piece and starts the next, so the pieces joined together give back
    // the whole text.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next())
        out.emplace_back(text, start, end - start);
    return out;
}

} // namespace

std::size_t characterCount(std::string_view utf8)
{
    return pieces(fromUtf8(utf8), false).size();
}

std::string firstCharacters(std::string_view utf8, std::size_t count)
{
    std::string out;
    std::size_t taken = 0;
    for (const icu::UnicodeString& character : pieces(fromUtf8(utf8), false)) {
        // With a count of 2, pieces 0 and 1 are taken and the third stops the loop; a count of 0
        // stops at the first.
        if (taken++ == count)
            break;
        out += toStd(character);
    }
    return out;
}

std::vector<std::u32string> characters(std::string_view utf8)
{
    std::vector<std::u32string> out;
    for (const icu::UnicodeString& character : pieces(fromUtf8(utf8), false))
        out.push_back(toUtf32(toStd(character)));
    return out;
}

std::vector<std::string> sentences(std::string_view utf8)
{
    std::vector<std::string> out;
    for (const icu::UnicodeString& sentence : pieces(fromUtf8(utf8), true))
        out.push_back(toStd(sentence));
    return out;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlank(char32_t c)
{
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string withoutSecret(std::string_view text, std::string_view secret)
{
    // Only the blank test trims; the search below uses the secret exactly as passed.
    if (trimmedWhitespace(secret).empty())
        return std::string(text);
    return replacedAll(text, secret, "[key]");
}

} // namespace NotchCore::detail
