#include "NotchCore/VoiceGrammar.h"

#include <set>
#include <sstream>

namespace NotchCore {

namespace {

struct Rule {
    std::string_view name;
    std::string_view body;
};

// The command rules. Numbers stop at ninety nine: longer timers are said in hours.
constexpr Rule kCommandRules[] = {
    {"command", "[please] (<timer> | <pause> | <play> | <next> | <previous> | <playing>) [please]"},
    {"timer",
     "(set | start) [a | the] timer for <duration> | timer for <duration> | <duration> timer"
     " | (set | start) a <duration> timer | remind me in <duration>"},
    {"duration", "<amount> [[and] <amount>] | half an hour"},
    {"amount", "<number> (hours | minutes | seconds | hour | minute | second) | (an hour | a minute | a second)"},
    {"number", "<units> | <teens> | <tens> [<units>]"},
    {"units", "one | two | three | four | five | six | seven | eight | nine"},
    {"teens",
     "ten | eleven | twelve | thirteen | fourteen | fifteen | sixteen | seventeen | eighteen | nineteen"},
    {"tens", "twenty | thirty | forty | fifty | sixty | seventy | eighty | ninety"},
    {"pause", "pause [[the] music] | stop the music"},
    {"play", "(play | resume) [music]"},
    {"next", "next [song | track | one] | skip [this [one | song | track] | song | track]"},
    {"previous", "previous [song | track | one] | go back"},
    {"playing", "what's playing | what is playing | what song is this"},
};

const std::vector<std::string_view> kFiller = {
    "i", "you", "he", "she", "it", "we", "they", "my", "your", "his", "her", "our", "their",
    "to", "of", "with", "on", "at", "by", "from", "up", "down", "out", "about", "into", "over",
    "after", "before", "under", "again", "there", "here", "when", "where", "why", "how", "who",
    "which", "that", "these", "those", "be", "are", "was", "were", "been", "have", "has", "had",
    "do", "does", "did", "will", "would", "can", "could", "should", "may", "might", "must",
    "not", "no", "yes", "all", "any", "some", "many", "much", "more", "most", "other", "only",
    "so", "than", "too", "very", "just", "now", "then", "also", "well", "way", "new", "old",
    "good", "great", "little", "big", "long", "small", "high", "low", "day", "week", "year",
    "people", "man", "woman", "world", "life", "place", "work", "school", "home", "water",
    "room", "money", "story", "night", "house", "book", "word", "city", "weather", "today",
    "tomorrow", "morning", "evening", "capital", "news", "show", "tell", "find", "make",
    "take", "give", "know", "think", "look", "want", "come", "see", "get", "say", "call",
    "ask", "need", "feel", "leave", "put", "mean", "keep", "let", "begin", "help", "talk",
    "turn", "move", "live", "like", "hold", "bring", "write", "sit", "stand", "pay", "meet",
    "learn", "change", "watch", "follow", "speak", "read", "grow", "open", "walk", "win",
    "love", "buy", "wait", "send", "build", "stay", "fall", "cut", "reach", "sunny", "rain",
    "warm", "cold", "lovely", "beautiful", "tall", "country", "france", "paris", "london",
    "car", "dog", "cat", "food", "lunch", "dinner", "coffee", "tea", "friend", "family",
    "weekend", "office", "street", "if", "or", "but", "because", "while", "as",
};

std::vector<std::string> words(std::string_view body)
{
    std::string text(body);
    for (char& c : text)
        if (c == '|' || c == '(' || c == ')' || c == '[' || c == ']')
            c = ' ';
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        if (token.front() != '<')
            out.push_back(token);
    return out;
}

std::set<std::string, std::less<>> fillerSet()
{
    return {kFiller.begin(), kFiller.end()};
}

} // namespace

const std::vector<std::string_view>& voiceFillerWords()
{
    return kFiller;
}

std::vector<std::string> voiceCommandWords()
{
    std::set<std::string> all;
    for (const Rule& rule : kCommandRules)
        for (std::string& w : words(rule.body))
            all.insert(std::move(w));
    return {all.begin(), all.end()};
}

std::string voiceCommandGrammar()
{
    std::string text = "#JSGF V1.0;\n\ngrammar quillmere;\n\n";
    text += "public <utterance> = <command> | <filler>+;\n\n";
    for (const Rule& rule : kCommandRules) {
        text += '<';
        text += rule.name;
        text += "> = ";
        text += rule.body;
        text += ";\n";
    }
    text += "\n<filler> = ";
    bool first = true;
    for (std::string_view w : voiceFillerWords()) {
        if (!first)
            text += " | ";
        text += w;
        first = false;
    }
    text += ";\n";
    return text;
}

bool isVoiceCommand(std::string_view hypothesis)
{
    static const auto filler = fillerSet();
    std::istringstream in{std::string(hypothesis)};
    std::string token;
    bool any = false;
    while (in >> token) {
        any = true;
        if (filler.count(token))
            return false;
    }
    return any;
}

} // namespace NotchCore
