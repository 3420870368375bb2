#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text measures of quick search over UTF-8, in user-perceived characters (grapheme
// clusters). Internal to the library.
namespace NotchCore::detail {

/// The user-perceived characters of `text`, each as UTF-32.
std::vector<std::u32string> graphemes(std::u32string_view text);

/// The number of user-perceived characters in `utf8`.
std::size_t graphemeCount(std::string_view utf8);

/// A character that is a letter: its first code point is alphabetic (any script).
bool isLetterCharacter(std::u32string_view character);

/// The offset and length, in code points, of the first occurrence of `term` in `text`
/// compared by simple case folding; npos offset when there is none or `term` is empty.
struct FoldedMatch {
    std::size_t offset = std::u32string::npos;
    std::size_t length = 0;
};
FoldedMatch findIgnoringCase(std::u32string_view text, std::u32string_view term);

/// White space that does not break a line: the tab and the space separators.
bool isBlank(char32_t c);

} // namespace NotchCore::detail
