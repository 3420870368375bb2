#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text measures of the web answers, in user-perceived characters (grapheme clusters)
// and Unicode sentences. Internal to the library.
namespace NotchCore::detail {

/// The number of user-perceived characters in `utf8`.
std::size_t characterCount(std::string_view utf8);

/// The first `count` user-perceived characters of `utf8`; ill-formed UTF-8 becomes U+FFFD.
std::string firstCharacters(std::string_view utf8, std::size_t count);

/// The user-perceived characters of `utf8`, each as UTF-32.
std::vector<std::u32string> characters(std::string_view utf8);

/// The sentences of `utf8` by Unicode's sentence boundaries, each with the spaces and the
/// paragraph separator that follow it.
std::vector<std::string> sentences(std::string_view utf8);

/// LF, CR, VT, FF, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t c);

/// Space separators and the tab: white space that does not break a line.
bool isBlank(char32_t c);

/// `text` with every occurrence of `secret` replaced by a mark, so a service that echoes
/// a key back never puts it into a message or a log line. Blank secrets change nothing.
std::string withoutSecret(std::string_view text, std::string_view secret);

} // namespace NotchCore::detail
