#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Character tests and case-blind search of quick search; the character measures are in
// AnswerText.h. Internal to the library.
namespace NotchCore::detail {

/// A character that is a letter: its first code point is alphabetic (any script).
bool isLetterCharacter(std::u32string_view character);

/// How many words `text` holds, counted between spaces.
std::size_t wordCount(std::string_view text);

/// The offset and length, in code points, of the first occurrence of `term` in `text`
/// compared by simple case folding; npos offset when there is none or `term` is empty.
struct FoldedMatch {
    std::size_t offset = std::u32string::npos;
    std::size_t length = 0;
};
FoldedMatch findIgnoringCase(std::u32string_view text, std::u32string_view term);

} // namespace NotchCore::detail
