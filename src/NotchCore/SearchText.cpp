/*
 * Looks at text for search: whether a character is a letter, where a term occurs regardless of
 * case, and how many words a string holds.
 */
#include "NotchCore/SearchText.h"

#include <unicode/uchar.h>

namespace NotchCore::detail {

bool isLetterCharacter(std::u32string_view character)
{
    return !character.empty() && u_isalpha(static_cast<UChar32>(character.front()));
}

FoldedMatch findIgnoringCase(std::u32string_view text, std::u32string_view term)
{
    if (term.empty() || term.size() > text.size())
        return {};
    // Simple folding turns one code point into exactly one, so an offset in the folded copy is
    // also an offset in `text`.
    const auto fold = [](char32_t c) {
        return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    };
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

std::size_t wordCount(std::string_view text)
{
    std::size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        // Only the space separates, and a run of spaces counts once: "a  b" gives 2.
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

} // namespace NotchCore::detail
