/*
 * Turns spelled-out numbers in recognised speech into digits, measures microphone loudness and
 * picks the text to read aloud for an answer. The number reader splits its input at white space,
 * looks each word up in a table and feeds the number words to a small state machine, which either
 * extends the open number or closes it and begins another. Both sample formats go through one
 * level template. The spoken answer is chosen by phase first and by kind second, and nothing is
 * kept between calls.
 */
#include "NotchCore/SpokenText.h"

#include "NotchCore/AnswerText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

namespace NotchCore {

namespace {

// The role a word plays in a number; the last role taken decides what may follow. And is not in
// the word table: it marks an "and" swallowed inside a number.
enum class Kind { None, Unit, Teen, Ten, Hundred, Thousand, And };

struct NumberWord {
    std::string_view word;
    Kind kind;
    int value;
};

constexpr std::array<NumberWord, 30> kNumberWords{{
    {"zero", Kind::Unit, 0},      {"one", Kind::Unit, 1},          {"two", Kind::Unit, 2},
    {"three", Kind::Unit, 3},     {"four", Kind::Unit, 4},         {"five", Kind::Unit, 5},
    {"six", Kind::Unit, 6},       {"seven", Kind::Unit, 7},        {"eight", Kind::Unit, 8},
    {"nine", Kind::Unit, 9},      {"ten", Kind::Teen, 10},         {"eleven", Kind::Teen, 11},
    {"twelve", Kind::Teen, 12},   {"thirteen", Kind::Teen, 13},    {"fourteen", Kind::Teen, 14},
    {"fifteen", Kind::Teen, 15},  {"sixteen", Kind::Teen, 16},     {"seventeen", Kind::Teen, 17},
    {"eighteen", Kind::Teen, 18}, {"nineteen", Kind::Teen, 19},    {"twenty", Kind::Ten, 20},
    {"thirty", Kind::Ten, 30},    {"forty", Kind::Ten, 40},        {"fifty", Kind::Ten, 50},
    {"sixty", Kind::Ten, 60},     {"seventy", Kind::Ten, 70},      {"eighty", Kind::Ten, 80},
    {"ninety", Kind::Ten, 90},    {"hundred", Kind::Hundred, 100}, {"thousand", Kind::Thousand, 1000},
}};

// Words after which "one" is a pronoun, not a number.
constexpr std::array<std::string_view, 10> kPronounOne{"this",  "that", "the", "which",   "each",
                                                       "every", "any",  "no",  "another", "little"};

// The match is exact and case-sensitive, so "twenty-five" as one token is not a number word and
// passes through unchanged.
std::optional<NumberWord> numberWord(std::string_view word)
{
    for (const NumberWord& n : kNumberWords)
        if (n.word == word)
            return n;
    return std::nullopt;
}

bool startsNumber(Kind kind)
{
    return kind == Kind::Unit || kind == Kind::Teen || kind == Kind::Ten;
}

// One number being read: whole thousands plus the group below a thousand.
struct Reading {
    bool active = false;
    long long thousands = 0;
    long long group = 0;
    Kind last = Kind::None;

    long long value() const { return thousands + group; }

    // Whether `kind` continues this number.
    bool accepts(Kind kind) const
    {
        switch (kind) {
        case Kind::Unit:
            // A unit cannot follow a unit, so "two five" becomes "2 5", while "twenty five" is 25.
            return last == Kind::Ten || last == Kind::Hundred || last == Kind::Thousand || last == Kind::And;
        case Kind::Teen:
        case Kind::Ten:
            // A teen or ten needs the last two digits of the group to be free, so "twenty thirty"
            // splits into "20 30".
            return (last == Kind::Hundred || last == Kind::Thousand || last == Kind::And) && group % 100 == 0;
        case Kind::Hundred:
            // The group must be 1 to 99: "nineteen hundred" gives 1900, but in "one hundred five
            // hundred" the group is already 105, so the number closes there.
            return (last == Kind::Unit || last == Kind::Teen || last == Kind::Ten) && group > 0 && group < 100;
        case Kind::Thousand:
            // Thousand is taken once in a number and needs a non-zero group to multiply.
            return last != Kind::Thousand && last != Kind::And && thousands == 0 && group > 0;
        default:
            return false;
        }
    }

    // Does no checking itself: the caller must first ask accepts(), or startsNumber() on a fresh
    // Reading. "two thousand one hundred and five" runs group 2, thousands 2000 with group 0, then
    // group 1, 100 and 105, for a value of 2105.
    void take(const NumberWord& n)
    {
        active = true;
        switch (n.kind) {
        case Kind::Hundred:
            group *= 100;
            break;
        case Kind::Thousand:
            thousands = group * 1000;
            group = 0;
            break;
        default:
            group += n.value;
            break;
        }
        last = n.kind;
    }
};

} // namespace

std::string spokenNumbersAsDigits(std::string_view words)
{
    std::vector<std::string> tokens;
    {
        std::istringstream in{std::string(words)};
        std::string token;
        while (in >> token)
            tokens.push_back(token);
    }

    std::vector<std::string> out;
    Reading reading;
    // Must run before an ordinary word is written, or the open number would land after that word.
    auto flush = [&] {
        if (reading.active)
            out.push_back(std::to_string(reading.value()));
        reading = Reading{};
    };

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        std::optional<NumberWord> n = numberWord(token);

        // out.back() is the preceding word only while no number is open, hence the test of
        // reading.active; the test for an empty list guards back().
        if (n && n->value == 1 && !reading.active && !out.empty()
            && std::find(kPronounOne.begin(), kPronounOne.end(), out.back()) != kPronounOne.end())
            n.reset();

        // Looking one word ahead keeps a real conjunction: "one hundred and five" is 105, but "one
        // hundred and counting" keeps its "and". Once And is set, the next word is sure to be
        // accepted.
        if (token == "and" && reading.active && (reading.last == Kind::Hundred || reading.last == Kind::Thousand)
            && i + 1 < tokens.size()) {
            const std::optional<NumberWord> next = numberWord(tokens[i + 1]);
            if (next && startsNumber(next->kind)) {
                reading.last = Kind::And;
                continue;
            }
        }

        if (!n) {
            flush();
            out.push_back(token);
            continue;
        }
        if (reading.active && reading.accepts(n->kind)) {
            reading.take(*n);
            continue;
        }
        flush();
        if (startsNumber(n->kind)) {
            reading.take(*n);
        } else {
            out.push_back(token); // "hundred" or "thousand" without a number before it
        }
    }
    // A number at the very end of the input is still open here and would otherwise be lost.
    flush();

    std::string result;
    for (const std::string& word : out) {
        if (!result.empty())
            result += ' ';
        result += word;
    }
    return result;
}

namespace {

template <class Sample> float levelOf(const Sample* samples, std::size_t count, float scale)
{
    if (!samples || count == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; i += 4) {
        const float x = static_cast<float>(samples[i]) * scale;
        sum += x * x;
    }
    // Below four samples only the first is read, and count / 4 would be a division by zero.
    const std::size_t divisor = count < 4 ? 1 : count / 4;
    const float rms = std::sqrt(sum / static_cast<float>(divisor));
    // The floor keeps log10 away from 0; silence comes out as -120 dB and clamps to level 0.
    const float db = 20.0f * std::log10(std::max(rms, 0.000001f));
    // Maps -50 dB to 0 and -10 dB to 1: an rms of 0.1 is -20 dB, which gives 30 / 40 = 0.75.
    const float level = (db + 50.0f) / 40.0f;
    // std::clamp would let a NaN from the samples through.
    if (std::isnan(level))
        return 0.0f;
    return std::clamp(level, 0.0f, 1.0f);
}

} // namespace

float microphoneLevel(const float* samples, std::size_t count)
{
    return levelOf(samples, count, 1.0f);
}

float microphoneLevel(const std::int16_t* samples, std::size_t count)
{
    return levelOf(samples, count, 1.0f / 32768.0f);
}

namespace {

// Drops "**" pairs from left to right and keeps a single asterisk, so "***a" becomes "*a".
std::string withoutBold(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string firstSentences(std::string_view text, std::size_t count)
{
    // Bold markers go first so that they cannot affect where sentences end. The pieces are joined
    // below with nothing between them, so they have to carry their own spacing.
    const std::vector<std::string> all = detail::sentences(withoutBold(text));
    std::string out;
    for (std::size_t i = 0; i < all.size() && i < count; ++i)
        out += all[i];
    return trimmed(out);
}

std::optional<SpokenAnswer> spokenAnswer(const SearchState& state)
{
    // Tested first, because the next test turns away every phase except done.
    if (state.answerState.phase == AnswerPhase::failed)
        return SpokenAnswer{state.answerState.message, {}};
    if (state.answerState.phase != AnswerPhase::done)
        return std::nullopt;
    std::string text;
    std::string language;
    // A missing conversion or dictionary entry leaves the text empty, which ends as no answer
    // below. Only a translation sets the language.
    switch (state.answerKind) {
    case AnswerKind::calc:
    case AnswerKind::conversion:
        if (state.conversion)
            text = state.conversion->output;
        break;
    case AnswerKind::dictionary:
        if (state.dictionary)
            text = state.dictionary->word + ". "
                + (state.dictionary->senses.empty() ? std::string() : state.dictionary->senses.front().definition);
        break;
    case AnswerKind::translation:
        text = state.trOutput;
        language = state.trTarget;
        break;
    case AnswerKind::ai:
    case AnswerKind::web:
    case AnswerKind::wikipedia:
        text = firstSentences(state.answer, 2);
        break;
    }
    if (text.empty())
        return std::nullopt;
    return SpokenAnswer{std::move(text), std::move(language)};
}

} // namespace NotchCore
