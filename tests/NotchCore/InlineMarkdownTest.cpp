/*
 * Checks how inline markdown is cut into styled runs by parse and turned into rich text by
 * richText. Expected runs are built with small helpers that start from an unstyled run and set a
 * single property, so a comparison also catches a style that should not be there. The table covers
 * markup that is recognised, markup that stays literal and links that lose their address. The
 * later tests look at the HTML output, where text and addresses must be escaped, and at bytes that
 * are not valid UTF-8.
 */
#include "NotchCore/InlineMarkdown.h"

#include <gtest/gtest.h>

using namespace NotchCore::InlineMarkdown;
using Piece = NotchCore::InlineMarkdown::Run;

namespace NotchCore::InlineMarkdown {
// GoogleTest finds this through the namespace of Run, so it must stay in
// NotchCore::InlineMarkdown. Without it a failed comparison would not show the runs in this
// readable form.
inline void PrintTo(const Run& r, std::ostream* out)
{
    *out << "{\"" << r.text << "\"" << (r.strong ? " strong" : "") << (r.emphasis ? " em" : "")
         << (r.code ? " code" : "") << (r.strikethrough ? " strike" : "") << (r.link ? " link " + *r.link : "") << "}";
}
} // namespace NotchCore::InlineMarkdown

namespace {

// Leaves the style flags and the link at their defaults; the other helpers build on it and change
// one member each.
Piece plain(std::string text)
{
    Piece r;
    r.text = std::move(text);
    return r;
}

Piece strong(std::string text)
{
    Piece r = plain(std::move(text));
    r.strong = true;
    return r;
}

Piece em(std::string text)
{
    Piece r = plain(std::move(text));
    r.emphasis = true;
    return r;
}

Piece linked(std::string text, std::string url)
{
    Piece r = plain(std::move(text));
    r.link = std::move(url);
    return r;
}

} // namespace

TEST(InlineMarkdown, RunsTable)
{
    Piece code = plain("x = 1");
    code.code = true;
    Piece struck = plain("old");
    struck.strikethrough = true;
    Piece strongEm = plain("both");
    strongEm.strong = strongEm.emphasis = true;
    Piece strongLink = linked("bold link", "https://a.example");
    strongLink.strong = true;

    struct Case {
        const char* markdown;
        std::vector<Piece> runs;
    };
    // Markup that does not pair up stays as typed: a lone "**", underscores inside a word, a
    // single tilde. Block syntax such as headings and lists is not interpreted. Links with a
    // javascript or mailto address keep their label but lose the link, and an image leaves its alt
    // text. When links are nested the inner one wins and the outer brackets become text. Double
    // backticks let code contain single ones, and the padding space on each side is dropped.
    const Case cases[] = {
        {"", {}},
        {"plain text", {plain("plain text")}},
        {"Kilimanjaro is **5,895 m** tall.", {plain("Kilimanjaro is "), strong("5,895 m"), plain(" tall.")}},
        {"__bold__ and _it_ and *it*", {strong("bold"), plain(" and "), em("it"), plain(" and "), em("it")}},
        {"***both***", {strongEm}},
        {"use `x = 1` here", {plain("use "), code, plain(" here")}},
        {"`` a `tick` ``", {[] { Piece r = plain("a `tick`"); r.code = true; return r; }()}},
        {"~~old~~ new", {struck, plain(" new")}},
        {"# Heading\n- item one\n- item two", {plain("# Heading\n- item one\n- item two")}},
        {"two  spaces\n\nparagraph", {plain("two  spaces\n\nparagraph")}},
        {"see [the docs](https://a.example/docs) now",
         {plain("see "), linked("the docs", "https://a.example/docs"), plain(" now")}},
        {"[click](javascript:alert(1))", {plain("click")}},
        {"[mail](mailto:a@b.c)", {plain("mail")}},
        {"**[bold link](https://a.example)**", {strongLink}},
        {"<https://a.example/x>", {linked("https://a.example/x", "https://a.example/x")}},
        {"<b>not html</b>", {plain("<b>not html</b>")}},
        {"2 * 3 * 4 = 24", {plain("2 * 3 * 4 = 24")}},
        {"snake_case_name", {plain("snake_case_name")}},
        {"**unclosed", {plain("**unclosed")}},
        {"[not a link]", {plain("[not a link]")}},
        {"\\*escaped\\*", {plain("*escaped*")}},
        {"~5 km", {plain("~5 km")}},
        {"![alt](https://img.example/a.png)", {plain("alt")}},
        {"[a [b](https://x.example) c](https://y.example)",
         {plain("[a "), linked("b", "https://x.example"), plain(" c](https://y.example)")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.markdown), c.runs) << c.markdown;
}

// Strong text is also given the accent colour, but only if the colour is valid; otherwise the bold
// tag stands alone. Within a line a run of spaces keeps its first one ordinary and the rest become
// &nbsp;, while spaces at the start of a line all become &nbsp;.
TEST(InlineMarkdown, RichTextIsBuiltFromEscapedPiecesOnly)
{
    EXPECT_EQ(richText("Height **5,895 m** <script>alert('x')</script> & more", "#8ab4ff"),
              "Height <b><font color=\"#8ab4ff\">5,895 m</font></b> &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; "
              "&amp; more");
    // The ampersand and quotes in the address are escaped as well as those in the label, or they
    // could end the href attribute early.
    EXPECT_EQ(richText("[a\"b](https://x.example/?a=1&b='2')", "#fff"),
              "<a href=\"https://x.example/?a=1&amp;b=&#39;2&#39;\">a&quot;b</a>");
    // An address that carries quotes or angle brackets is no link at all.
    EXPECT_EQ(richText("[a](https://x.example/?q=\"><img>)", "#fff"), "a");
    EXPECT_EQ(richText("[x](javascript:alert(1))", "#fff"), "x");
    // Line breaks and runs of spaces survive rich-text layout.
    EXPECT_EQ(richText("a  b\n  c", "#fff"), "a &nbsp;b<br>&nbsp;&nbsp;c");
    EXPECT_EQ(richText("*it* ~~gone~~", "#fff"), "<i>it</i> <s>gone</s>");
    // A colour that is not one colours nothing and cannot add markup.
    EXPECT_EQ(richText("**x**", "red\"><a href=\"evil"), "<b>x</b>");
}

// The byte 0xFF can never occur in UTF-8. It becomes U+FFFD and the markup after it is still
// recognised, so one bad byte does not lose the whole text.
TEST(InlineMarkdown, IllFormedTextIsShownAsItCan)
{
    const auto runs = parse("ok \xff **bold**");
    // This must stop the test on failure, since the next lines index both runs.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ok \uFFFD ");
    EXPECT_TRUE(runs[1].strong);
}
