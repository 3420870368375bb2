/*
 * Turns inline Markdown into styled runs, and runs into a rich-text fragment. The text is decoded
 * to code points and read from left to right into a list of nodes, in which delimiter runs and
 * opening brackets are placeholders. A closing bracket turns the nodes after its opener into a
 * link, and a final pass pairs the delimiters outside links. Flattening walks the resulting tree,
 * passes the style down and writes unpaired placeholders back as the characters they came from.
 * Rendering needs only the runs, not the parser.
 */
#include "NotchCore/InlineMarkdown.h"

#include "NotchCore/UnicodeText.h"
#include "NotchCore/WebLink.h"

#include <unicode/uchar.h>

#include <list>
#include <map>
#include <tuple>
#include <vector>

namespace NotchCore::InlineMarkdown {

namespace {

// A list, because m_brackets and processEmphasis() hold iterators that must stay valid while nodes
// around them are inserted, erased or spliced away.
struct Node;
using Nodes = std::list<Node>;

struct Node {
    enum class Kind { text, code, delimiter, bracket, emphasis, strong, strike, link };
    Kind kind = Kind::text;
    /// text and code: the characters; unused otherwise.
    std::u32string text;
    // A run of "*", "_" or "~~" that may open or close emphasis.
    char32_t delimiter = 0;
    /// Position among the delimiters, in the order they were read.
    int order = 0;
    // Characters of the run not yet used by a pair. The node is erased at 0; any remainder is
    // printed as text.
    int count = 0;
    // The length as read, never reduced, because the multiple-of-three rule in matches() goes by
    // the full run.
    int originalCount = 0;
    bool canOpen = false;
    bool canClose = false;
    // An opening "[" or "![" waiting for its "]".
    bool image = false;
    // Cleared when a link closes after this bracket; its own "]" then gives plain text.
    bool active = true;
    /// link: the destination as written (backslash escapes removed).
    std::u32string url;
    Nodes children;
};

// Apart from a line break, these are the only characters a backslash can escape.
bool isAsciiPunctuation(char32_t c)
{
    return c < 0x80
        && ((c >= U'!' && c <= U'/') || (c >= U':' && c <= U'@') || (c >= U'[' && c <= U'`')
            || (c >= U'{' && c <= U'~'));
}

// ASCII is settled first because Unicode classes characters such as "$" and "+" as symbols, not
// punctuation. Other symbols are added by category, so "€" counts too.
bool isPunctuation(char32_t c)
{
    if (isAsciiPunctuation(c))
        return true;
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    return u_ispunct(static_cast<UChar32>(c)) || type == U_MATH_SYMBOL || type == U_CURRENCY_SYMBOL
        || type == U_MODIFIER_SYMBOL || type == U_OTHER_SYMBOL;
}

bool isSpace(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Must include each character that run() gives a handler of its own: plain() reads on to the next
// special one, so a character left out here would be swallowed inside plain text.
bool isSpecial(char32_t c)
{
    return c == U'\\' || c == U'`' || c == U'*' || c == U'_' || c == U'~' || c == U'[' || c == U']' || c == U'!'
        || c == U'<';
}

class Parser {
public:
    explicit Parser(std::u32string text) : m_s(std::move(text)) { }

    // Each handler moves m_pos forward by at least one character, which is what ends the loop. The
    // nodes are moved out, so a Parser serves for a single run.
    Nodes run()
    {
        while (m_pos < m_s.size()) {
            const char32_t c = m_s[m_pos];
            if (c == U'\\')
                backslash();
            else if (c == U'`')
                codeSpan();
            else if (c == U'*' || c == U'_' || c == U'~')
                delimiterRun(c);
            else if (c == U'[')
                openBracket(false, 1);
            else if (c == U'!' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] == U'[')
                openBracket(true, 2);
            else if (c == U']')
                closeBracket();
            else if (c == U'<')
                autolink();
            else
                plain();
        }
        // Link labels were already paired in closeBracket(); this pass covers the top-level list
        // only.
        processEmphasis(m_nodes);
        return std::move(m_nodes);
    }

private:
    // Extends a text node at the end of the list rather than starting another, so "a!b", read in
    // two steps, becomes one node.
    void addText(std::u32string_view text)
    {
        if (!m_nodes.empty() && m_nodes.back().kind == Node::Kind::text) {
            m_nodes.back().text += text;
            return;
        }
        Node node;
        node.text = text;
        m_nodes.push_back(std::move(node));
    }

    void plain()
    {
        // The first character is taken without a test, so a lone "!" still makes progress.
        std::size_t end = m_pos + 1;
        while (end < m_s.size() && !isSpecial(m_s[end]))
            ++end;
        addText(std::u32string_view(m_s).substr(m_pos, end - m_pos));
        m_pos = end;
    }

    // An escaped character goes straight into the text, so "\*" never becomes a delimiter.
    void backslash()
    {
        if (m_pos + 1 < m_s.size() && isAsciiPunctuation(m_s[m_pos + 1])) {
            addText(std::u32string_view(m_s).substr(m_pos + 1, 1));
            m_pos += 2;
        } else if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == U'\n') {
            // A hard line break: the break itself stays.
            addText(U"\n");
            m_pos += 2;
        } else {
            addText(U"\\");
            ++m_pos;
        }
    }

    std::size_t runLength(std::size_t from, char32_t c) const
    {
        std::size_t end = from;
        while (end < m_s.size() && m_s[end] == c)
            ++end;
        return end - from;
    }

    // Looks for a later run of exactly as many backticks; runs of another length belong to the
    // content. In "``a`b``" the opening run is 2, the single backtick is passed over and the
    // content is "a`b".
    void codeSpan()
    {
        const std::size_t ticks = runLength(m_pos, U'`');
        for (std::size_t at = m_pos + ticks; at < m_s.size();) {
            if (m_s[at] != U'`') {
                ++at;
                continue;
            }
            const std::size_t closing = runLength(at, U'`');
            if (closing == ticks) {
                std::u32string content = m_s.substr(m_pos + ticks, at - m_pos - ticks);
                // One space is dropped at each end so that content can begin or end with a
                // backtick: "` `` `" gives "``". Content made only of spaces is kept whole.
                const bool allSpace = content.find_first_not_of(U' ') == std::u32string::npos;
                if (content.size() >= 2 && content.front() == U' ' && content.back() == U' ' && !allSpace)
                    content = content.substr(1, content.size() - 2);
                Node node;
                node.kind = Node::Kind::code;
                node.text = std::move(content);
                m_nodes.push_back(std::move(node));
                m_pos = at + closing;
                return;
            }
            at += closing;
        }
        // Without a closing run the whole opening run becomes text, so its tail is not tried again
        // as a shorter opener.
        addText(std::u32string_view(m_s).substr(m_pos, ticks));
        m_pos += ticks;
    }

    void delimiterRun(char32_t c)
    {
        const std::size_t length = runLength(m_pos, c);
        // Only a double tilde strikes through; a lone "~" is the approximate sign.
        if (c == U'~' && length != 2) {
            addText(std::u32string_view(m_s).substr(m_pos, length));
            m_pos += length;
            return;
        }
        // The ends of the text count as spaces, so a run at the very start can open and one at the
        // very end can close.
        const char32_t before = m_pos > 0 ? m_s[m_pos - 1] : U' ';
        const char32_t after = m_pos + length < m_s.size() ? m_s[m_pos + length] : U' ';
        // A run leans on the text that touches it. If that neighbour is punctuation, the other
        // side must be a space or punctuation as well.
        const bool leftFlanking =
            !isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before));
        const bool rightFlanking =
            !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after));
        Node node;
        node.kind = Node::Kind::delimiter;
        node.delimiter = c;
        node.order = m_delimiters++;
        node.count = node.originalCount = static_cast<int>(length);
        // Underscores within a word do nothing: in "snake_case" the run flanks both ways with no
        // punctuation beside it, so both flags end up false. A "*" in the same place could open
        // and close.
        if (c == U'_') {
            node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            node.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else {
            node.canOpen = leftFlanking;
            node.canClose = rightFlanking;
        }
        m_nodes.push_back(std::move(node));
        m_pos += length;
    }

    void openBracket(bool image, std::size_t length)
    {
        Node node;
        node.kind = Node::Kind::bracket;
        node.image = image;
        m_nodes.push_back(std::move(node));
        m_brackets.push_back(std::prev(m_nodes.end()));
        m_pos += length;
    }

    // Pairs with the latest opener, which is popped whether or not a link results. On failure only
    // the "]" is consumed, so a "(" after it is read as ordinary text.
    void closeBracket()
    {
        if (m_brackets.empty()) {
            addText(U"]");
            ++m_pos;
            return;
        }
        const auto opener = m_brackets.back();
        m_brackets.pop_back();
        const auto link = opener->active ? inlineLink(m_pos + 1) : std::nullopt;
        if (!link) {
            opener->kind = Node::Kind::text;
            opener->text = opener->image ? U"![" : U"[";
            addText(U"]");
            ++m_pos;
            return;
        }
        Node node;
        node.kind = Node::Kind::link;
        node.image = opener->image;
        node.url = link->first;
        // The label is everything after the opener. Its delimiters are paired here, in a list of
        // their own, so emphasis cannot reach across the edge of a link.
        node.children.splice(node.children.begin(), m_nodes, std::next(opener), m_nodes.end());
        processEmphasis(node.children);
        const bool image = opener->image;
        m_nodes.erase(opener);
        m_nodes.push_back(std::move(node));
        // No links inside links. Brackets below one already made inactive are inactive too.
        if (!image) {
            for (auto it = m_brackets.rbegin(); it != m_brackets.rend(); ++it) {
                // An image may have a link in its label, so its opener stays active.
                if ((*it)->image)
                    continue;
                if (!(*it)->active)
                    break;
                (*it)->active = false;
            }
        }
        m_pos = link->second;
    }

    void skipSpaces(std::size_t& at) const
    {
        while (at < m_s.size() && (m_s[at] == U' ' || m_s[at] == U'\t' || m_s[at] == U'\n'))
            ++at;
    }

    // "(destination "title")" at `at`: the destination and the position after ")".
    std::optional<std::pair<std::u32string, std::size_t>> inlineLink(std::size_t at) const
    {
        if (at >= m_s.size() || m_s[at] != U'(')
            return std::nullopt;
        ++at;
        skipSpaces(at);
        std::u32string url;
        // In angle brackets the destination may contain spaces, but no line break and no unescaped
        // "<".
        if (at < m_s.size() && m_s[at] == U'<') {
            ++at;
            while (at < m_s.size() && m_s[at] != U'>') {
                if (m_s[at] == U'\n' || m_s[at] == U'<')
                    return std::nullopt;
                if (m_s[at] == U'\\' && at + 1 < m_s.size() && isAsciiPunctuation(m_s[at + 1]))
                    ++at;
                url.push_back(m_s[at++]);
            }
            if (at >= m_s.size())
                return std::nullopt;
            ++at;
        } else {
            // Balanced parentheses belong to the destination: for "(a(b)c)" the first ")" brings
            // the depth back to 0, the second is met at 0 and ends it, giving "a(b)c".
            int depth = 0;
            while (at < m_s.size()) {
                const char32_t c = m_s[at];
                if (isSpace(c) || u_iscntrl(static_cast<UChar32>(c)))
                    break;
                if (c == U'\\' && at + 1 < m_s.size() && isAsciiPunctuation(m_s[at + 1])) {
                    url.push_back(m_s[at + 1]);
                    at += 2;
                    continue;
                }
                if (c == U'(')
                    ++depth;
                if (c == U')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                url.push_back(c);
                ++at;
            }
            if (depth != 0)
                return std::nullopt;
        }
        // A title counts only if white space separates it from the destination. It has to be
        // closed properly, but its text is discarded.
        const std::size_t beforeTitle = at;
        skipSpaces(at);
        if (at < m_s.size() && at > beforeTitle && (m_s[at] == U'"' || m_s[at] == U'\'' || m_s[at] == U'(')) {
            const char32_t close = m_s[at] == U'(' ? U')' : m_s[at];
            ++at;
            while (at < m_s.size() && m_s[at] != close) {
                if (m_s[at] == U'\\' && at + 1 < m_s.size())
                    ++at;
                ++at;
            }
            if (at >= m_s.size())
                return std::nullopt;
            ++at;
            skipSpaces(at);
        }
        if (at >= m_s.size() || m_s[at] != U')')
            return std::nullopt;
        return std::pair{std::move(url), at + 1};
    }

    // Accepts "<scheme:rest>" with a scheme of 2 to 32 characters that starts with a letter; in
    // "<a:b>" the colon is at index 1, so it stays text. Whether the address becomes a link is
    // decided in flatten(). On failure only the "<" is consumed and the rest is parsed as usual.
    void autolink()
    {
        const std::size_t close = m_s.find(U'>', m_pos + 1);
        if (close != std::u32string::npos) {
            const std::u32string inner = m_s.substr(m_pos + 1, close - m_pos - 1);
            const auto colon = inner.find(U':');
            bool scheme = colon != std::u32string::npos && colon >= 2 && colon <= 32;
            for (std::size_t i = 0; scheme && i < colon; ++i) {
                const char32_t c = inner[i];
                const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
                const bool other = (c >= U'0' && c <= U'9') || c == U'+' || c == U'.' || c == U'-';
                scheme = letter || (i > 0 && other);
            }
            bool clean = scheme;
            for (char32_t c : inner)
                clean = clean && !isSpace(c) && !u_iscntrl(static_cast<UChar32>(c)) && c != U'<';
            if (clean) {
                Node node;
                node.kind = Node::Kind::link;
                node.url = inner;
                Node label;
                label.text = inner;
                node.children.push_back(std::move(label));
                m_nodes.push_back(std::move(node));
                m_pos = close + 1;
                return;
            }
        }
        addText(U"<");
        ++m_pos;
    }

    // If either run could both open and close, lengths adding up to a multiple of three do not
    // pair unless both are such multiples. In "*a**b*" the middle run refuses the first (1 + 2 =
    // 3); the last run refuses the middle one for the same reason but accepts the first, so "a**b"
    // is emphasized as a whole.
    static bool matches(const Node& opener, const Node& closer)
    {
        if (opener.kind != Node::Kind::delimiter || opener.delimiter != closer.delimiter || !opener.canOpen)
            return false;
        if (closer.delimiter == U'~')
            return opener.count == closer.count;
        const bool eitherBoth = opener.canClose || closer.canOpen;
        const bool multipleOfThree = (opener.originalCount + closer.originalCount) % 3 == 0;
        const bool bothMultiples = opener.originalCount % 3 == 0 && closer.originalCount % 3 == 0;
        return !(eitherBoth && multipleOfThree && !bothMultiples);
    }

    // Goes forward to each closer and back from it to the nearest opener, so inner pairs form
    // before outer ones. What lies between moves into a new container node, and both runs shrink
    // by the characters used.
    static void processEmphasis(Nodes& list)
    {
        // Where the search for an opener stops, per kind of closer: everything before a
        // closer that found none cannot open for a later closer of its kind either. Keeps
        // text full of unmatched delimiters from costing quadratic time.
        std::map<std::tuple<char32_t, bool, int>, int> bottom;
        for (auto closer = list.begin(); closer != list.end();) {
            if (closer->kind != Node::Kind::delimiter || !closer->canClose) {
                ++closer;
                continue;
            }
            // Holds what matches() looks at in a "*" or "_" closer, the length only as its
            // remainder by three, so one failed search speaks for later closers with the same key.
            const auto key = std::tuple{closer->delimiter, closer->canOpen, closer->originalCount % 3};
            const auto bound = bottom.find(key);
            auto opener = list.end();
            for (auto it = closer; it != list.begin();) {
                --it;
                // The comparison is strict, so the closer that set the bound can still act as an
                // opener itself.
                if (it->kind == Node::Kind::delimiter && bound != bottom.end() && it->order < bound->second)
                    break;
                if (matches(*it, *closer)) {
                    opener = it;
                    break;
                }
            }
            if (opener == list.end()) {
                bottom[key] = closer->order;
                const auto next = std::next(closer);
                // A run that cannot open either is now inert; flatten() prints it as text.
                if (!closer->canOpen)
                    closer->canClose = false;
                closer = next;
                continue;
            }
            // In "***a***" the first round uses 2 characters of each run and makes "a" strong.
            // That leaves 1 and 1, and the next round wraps the strong node in emphasis.
            const int use =
                closer->delimiter == U'~' ? closer->count : (opener->count >= 2 && closer->count >= 2 ? 2 : 1);
            Node container;
            container.kind = closer->delimiter == U'~' ? Node::Kind::strike
                : use == 2                             ? Node::Kind::strong
                                                       : Node::Kind::emphasis;
            container.children.splice(container.children.begin(), list, std::next(opener), closer);
            // Delimiters left between the pair can no longer open or close anything.
            for (Node& inner : container.children) {
                if (inner.kind == Node::Kind::delimiter)
                    inner.canOpen = inner.canClose = false;
            }
            // The container lands between the remains of the two runs. A closer with characters
            // left is not stepped past, so the loop tries it again.
            list.insert(closer, std::move(container));
            opener->count -= use;
            closer->count -= use;
            if (opener->count == 0)
                list.erase(opener);
            if (closer->count == 0)
                closer = list.erase(closer);
        }
    }

    std::u32string m_s;
    std::size_t m_pos = 0;
    // Keeps counting across link labels, so the order rises with the position in each list.
    int m_delimiters = 0;
    Nodes m_nodes;
    /// The "[" and "![" still waiting for their "]", last one on top.
    std::vector<Nodes::iterator> m_brackets;
};

// Joins the last run when the whole look agrees. Only the look of `style` is used, not its text.
void append(std::vector<Run>& runs, const Run& style, std::u32string_view text)
{
    if (text.empty())
        return;
    if (!runs.empty()) {
        Run& last = runs.back();
        if (last.strong == style.strong && last.emphasis == style.emphasis && last.code == style.code
            && last.strikethrough == style.strikethrough && last.link == style.link) {
            last.text += detail::toUtf8(text);
            return;
        }
    }
    Run run = style;
    run.text = detail::toUtf8(text);
    runs.push_back(std::move(run));
}

// Each level works on its own copy of the style, so nested looks add up and end with their node.
void flatten(const Nodes& nodes, const Run& style, std::vector<Run>& runs)
{
    for (const Node& node : nodes) {
        Run inner = style;
        switch (node.kind) {
        case Node::Kind::text:
            append(runs, style, node.text);
            break;
        case Node::Kind::code:
            inner.code = true;
            append(runs, inner, node.text);
            break;
        case Node::Kind::delimiter:
            append(runs, style, std::u32string(static_cast<std::size_t>(node.count), node.delimiter));
            break;
        case Node::Kind::bracket:
            append(runs, style, node.image ? U"![" : U"[");
            break;
        case Node::Kind::emphasis:
            inner.emphasis = true;
            flatten(node.children, inner, runs);
            break;
        case Node::Kind::strong:
            inner.strong = true;
            flatten(node.children, inner, runs);
            break;
        case Node::Kind::strike:
            inner.strikethrough = true;
            flatten(node.children, inner, runs);
            break;
        case Node::Kind::link:
            // An image shows its label alone and keeps the link around it, if there is one. A
            // destination that webLink() refuses adds no link either.
            if (!node.image) {
                const std::string url = detail::toUtf8(node.url);
                if (webLink(url))
                    inner.link = url;
            }
            flatten(node.children, inner, runs);
            break;
        }
    }
}

// toRichText() writes the colour into an attribute unescaped, so only "#" and hex digits may pass.
// The length test comes first because front() needs a non-empty view.
bool isColour(std::string_view colour)
{
    if (colour.size() != 4 && colour.size() != 7 && colour.size() != 9)
        return false;
    if (colour.front() != '#')
        return false;
    for (char c : colour.substr(1)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// `c`, escaped for rich text.
void appendEscaped(std::string& out, char c)
{
    switch (c) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '\'':
        out += "&#39;";
        break;
    default:
        out.push_back(c);
    }
}

// Escaped text whose line breaks and runs of spaces survive rich-text layout.
std::string visibleText(std::string_view text, bool& lineStart)
{
    std::string out;
    // `lineStart` carries the state from run to run: after a run "a ", the run " b" begins with a
    // no-break space.
    bool afterSpace = lineStart;
    for (char c : text) {
        if (c == '\n') {
            out += "<br>";
            afterSpace = true;
            continue;
        }
        if (c == ' ' || c == '\t') {
            // Only the first space in a row is an ordinary one, since layout would collapse the
            // others. A tab counts as one space.
            out += afterSpace ? "&nbsp;" : " ";
            afterSpace = true;
            continue;
        }
        afterSpace = false;
        appendEscaped(out, c);
    }
    lineStart = afterSpace;
    return out;
}

} // namespace

std::vector<Run> parse(std::string_view markdown)
{
    Parser parser(detail::toUtf32(markdown));
    std::vector<Run> runs;
    flatten(parser.run(), Run{}, runs);
    return runs;
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendEscaped(out, c);
    return out;
}

// Wraps each piece from the inside out: strike, italic, bold with its colour, then link. The code
// flag adds no markup.
std::string toRichText(const std::vector<Run>& runs, std::string_view strongColor)
{
    const bool colour = isColour(strongColor);
    std::string out;
    bool lineStart = true;
    for (const Run& run : runs) {
        std::string piece = visibleText(run.text, lineStart);
        if (run.strikethrough)
            piece = "<s>" + piece + "</s>";
        if (run.emphasis)
            piece = "<i>" + piece + "</i>";
        if (run.strong)
            piece = "<b>" + (colour ? "<font color=\"" + std::string(strongColor) + "\">" + piece + "</font>" : piece)
                + "</b>";
        if (run.link)
            piece = "<a href=\"" + escaped(*run.link) + "\">" + piece + "</a>";
        out += piece;
    }
    return out;
}

std::string richText(std::string_view markdown, std::string_view strongColor)
{
    return toRichText(parse(markdown), strongColor);
}

} // namespace NotchCore::InlineMarkdown
