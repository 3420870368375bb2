/*
 * Keeps one table of spoken command rules and uses it twice: written out as a JSGF grammar for the
 * recogniser, and expanded into a regular expression that checks what the recogniser returns.
 * Because both come from the same table, a changed rule reaches them together. A result is
 * accepted only when its words form a whole sentence and no long silence scores like speech. The
 * expression is built on first use and then shared by later calls.
 */
#include "NotchCore/VoiceGrammar.h"

#include <map>
#include <regex>
#include <sstream>

namespace NotchCore {

namespace {

struct Rule {
    std::string_view name;
    std::string_view body;
};

// The command rules, the first one public. Numbers stop at ninety nine: longer timers
// are said in hours. "please" stands only where the command table still takes the
// sentence (play phrases must be said exactly; the others begin the sentence).
constexpr Rule kRules[] = {
    {"command", "[please] <timer> [please] | (<pause> | <next> | <previous> | <playing>) [please] | <play>"},
    {"timer",
     "(set | start) [a | the] timer for <duration> | timer for <duration> | <duration> timer"
     " | (set | start) a <number> <unit> timer | remind me in <duration>"},
    {"duration", "<amount> [[and] <amount>] | half an hour"},
    {"amount", "<number> <unit> | an hour | a minute | a second"},
    {"unit", "hours | minutes | seconds | hour | minute | second"},
    {"number", "<units> | <teens> | <tens> [<units>]"},
    {"units", "one | two | three | four | five | six | seven | eight | nine"},
    {"teens", "ten | eleven | twelve | thirteen | fourteen | fifteen | sixteen | seventeen | eighteen | nineteen"},
    {"tens", "twenty | thirty | forty | fifty | sixty | seventy | eighty | ninety"},
    {"pause", "pause [[the] music] | stop the music"},
    {"play", "(play | resume) [music]"},
    {"next", "next [song | track | one] | skip [this [one | song | track] | song | track]"},
    {"previous", "previous [song | track | one] | go back"},
    {"playing", "what's playing | what is playing | what song is this"},
};

// The same rules as one regular expression over words that each end in a space.
std::string expand(std::string_view body, const std::map<std::string_view, std::string_view>& rules)
{
    // Walks the body once and recurses at each rule reference, so the rules must not refer to
    // themselves in a cycle. For example, "pause [[the] music]" becomes "pause (?:(?:the )?music
    // )?".
    std::string out;
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        // Spaces in the table only separate tokens; the space to match comes with each word below.
        if (c == ' ') {
            ++i;
        } else if (c == '|') {
            out += '|';
            ++i;
        } else if (c == '(') {
            out += "(?:";
            ++i;
        } else if (c == '[') {
            out += "(?:";
            ++i;
        } else if (c == ')') {
            out += ')';
            ++i;
        } else if (c == ']') {
            out += ")?";
            ++i;
        } else if (c == '<') {
            const std::size_t end = body.find('>', i);
            const std::string_view name = body.substr(i + 1, end - i - 1);
            // The group keeps a referenced rule's alternatives from spilling into the body around
            // it; at() throws for a name the table lacks.
            out += "(?:" + expand(rules.at(name), rules) + ")";
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < body.size() && std::string_view(" |()[]<").find(body[end]) == std::string_view::npos)
                ++end;
            // Words are copied unescaped, so a table word must hold no character with a special
            // meaning in a regular expression.
            out += std::string(body.substr(i, end - i)) + ' ';
            i = end;
        }
    }
    return out;
}

const std::regex& grammarPattern()
{
    static const std::regex pattern = [] {
        std::map<std::string_view, std::string_view> rules;
        for (const Rule& rule : kRules)
            rules.emplace(rule.name, rule.body);
        // Expansion starts at the first rule, the same one voiceCommandGrammar() marks public, so
        // the command rule must stay first.
        return std::regex(expand(kRules[0].body, rules), std::regex::ECMAScript | std::regex::optimize);
    }();
    return pattern;
}

bool isSilence(const std::string& word)
{
    return word == "<sil>" || word == "<s>" || word == "</s>";
}

} // namespace

std::string voiceCommandGrammar()
{
    std::string text = "#JSGF V1.0;\n\ngrammar quillmere;\n\n";
    bool first = true;
    for (const Rule& rule : kRules) {
        if (first)
            text += "public ";
        text += '<';
        text += rule.name;
        text += "> = ";
        text += rule.body;
        text += ";\n";
        first = false;
    }
    return text;
}

bool matchesVoiceCommandGrammar(std::string_view words)
{
    std::istringstream in{std::string(words)};
    std::string text;
    std::string token;
    // Rebuilds the text with one space after each word, as the expression expects, whatever
    // spacing came in.
    while (in >> token)
        text += token + ' ';
    if (text.empty())
        return false;
    return std::regex_match(text, grammarPattern());
}

bool isVoiceCommand(std::string_view hypothesis, const std::vector<HeardWord>& words)
{
    if (!matchesVoiceCommandGrammar(hypothesis))
        return false;
    for (const HeardWord& w : words) {
        // Skipping short stretches also keeps the divisor below at 10 or more.
        if (!isSilence(w.word) || w.frames < kSilenceCheckFrames)
            continue;
        // The cast keeps the fraction: -505 over 10 frames is -50.5 and refused, where integer
        // division would give -50 and pass.
        if (static_cast<double>(w.acousticScore) / w.frames < kSpeechAsSilenceScore)
            return false;
    }
    return true;
}

} // namespace NotchCore
