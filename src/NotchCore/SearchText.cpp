#include "NotchCore/SearchText.h"

#include "NotchCore/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace NotchCore::detail {

std::vector<std::u32string> graphemes(std::u32string_view text)
{
    std::vector<std::u32string> out;
    if (text.empty())
        return out;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                              static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        for (char32_t c : text)
            out.emplace_back(1, c);
        return out;
    }
    it->setText(u);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        std::u32string piece;
        for (int32_t i = start; i < end;) {
            const UChar32 c = u.char32At(i);
            piece.push_back(static_cast<char32_t>(c));
            i += U16_LENGTH(c);
        }
        out.push_back(std::move(piece));
    }
    return out;
}

std::size_t graphemeCount(std::string_view utf8)
{
    return graphemes(toUtf32(utf8)).size();
}

bool isLetterCharacter(std::u32string_view character)
{
    return !character.empty() && u_isalpha(static_cast<UChar32>(character.front()));
}

FoldedMatch findIgnoringCase(std::u32string_view text, std::u32string_view term)
{
    if (term.empty() || term.size() > text.size())
        return {};
    const auto fold = [](char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); };
    std::u32string foldedTerm;
    for (char32_t c : term)
        foldedTerm.push_back(fold(c));
    std::u32string foldedText;
    for (char32_t c : text)
        foldedText.push_back(fold(c));
    const auto at = foldedText.find(foldedTerm);
    if (at == std::u32string::npos)
        return {};
    return {at, term.size()};
}

bool isBlank(char32_t c)
{
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

} // namespace NotchCore::detail
