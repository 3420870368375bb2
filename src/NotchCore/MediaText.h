#pragma once

#include <unicode/regex.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Text helpers of the now-playing and lyrics rules over UTF-8 strings. Internal to the
// library.
namespace NotchCore::detail {

/// A regular expression that replaces every match, compiled once and usable from any thread.
class Replacer {
public:
    explicit Replacer(std::string_view pattern);
    ~Replacer();
    Replacer(const Replacer&) = delete;
    Replacer& operator=(const Replacer&) = delete;

    /// `utf8` with every match replaced by `with` (taken literally); `utf8` unchanged when
    /// the pattern did not compile.
    std::string replaceAll(std::string_view utf8, std::string_view with = {}) const;

private:
    std::unique_ptr<icu::RegexPattern> m_pattern;
};

/// The pieces of `text` between line breaks: line feed, vertical tab, form feed, carriage
/// return, next line, line separator, paragraph separator. Each one breaks on its own, so
/// a carriage return and line feed pair leaves an empty piece between them.
std::vector<std::string> splitLines(std::string_view utf8);

/// `utf8` without spaces (of any width) and tabs at either end; line breaks stay.
std::string trimmedSpaces(std::string_view utf8);

/// The pieces of `text` between every occurrence of `separator` (not empty).
std::vector<std::string> split(std::string_view text, std::string_view separator);

/// `pieces` joined with `separator` between them.
std::string joined(const std::vector<std::string>& pieces, std::string_view separator);

/// `text` without `suffix` when it ends with it.
bool cutSuffix(std::string& text, std::string_view suffix);

} // namespace NotchCore::detail
