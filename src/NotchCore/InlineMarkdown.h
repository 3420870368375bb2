#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The light Markdown of answer texts, inline syntax only: emphasis, strong emphasis,
// inline code, strikethrough ("~~") and links. Everything else (headings, list markers,
// line breaks, runs of spaces, HTML) stays exactly as written, as text. Only http and
// https links survive as links; any other link shows its label as plain text.
namespace NotchCore::InlineMarkdown {

/// A stretch of text with one look.
struct Run {
    std::string text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strikethrough = false;
    /// The http or https address the run links to.
    std::optional<std::string> link;

    friend bool operator==(const Run&, const Run&) = default;
};

/// The runs of `markdown`, neighbours with the same look merged. Ill-formed UTF-8 is read
/// as plain text (each bad byte U+FFFD).
std::vector<Run> parse(std::string_view markdown);

/// The runs as a rich-text fragment that Qt's styled and rich text both read: every piece
/// of text escaped, line breaks as <br>, runs of spaces kept, and no markup but <b>, <i>,
/// <s> and <a href> (an http or https address). Strong runs are also coloured
/// `strongColor` (a "#rgb", "#rrggbb" or "#aarrggbb" colour; any other value colours nothing).
std::string toRichText(const std::vector<Run>& runs, std::string_view strongColor);

/// parse() then toRichText().
std::string richText(std::string_view markdown, std::string_view strongColor);

/// `text` with &, <, >, " and ' written as character references.
std::string escaped(std::string_view text);

} // namespace NotchCore::InlineMarkdown
