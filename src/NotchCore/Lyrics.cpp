/*
 * Builds the queries for a lyrics lookup, turns the replies into timed or plain lines and finds
 * the line to show at a playback position. An exact reply and a search reply both end in choose(),
 * which prefers synced lyrics and falls back to plain ones. parseLRC() sorts its lines by time,
 * and currentIndex() relies on that order. Missing or mistyped fields and unusable replies become
 * empty results, not exceptions. Two built-in sets of lines serve as demo lyrics.
 */
#include "NotchCore/Lyrics.h"
#include "NotchCore/JsonDepth.h"

#include "NotchCore/MediaText.h"
#include "NotchCore/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace NotchCore::Lyrics {

namespace {

constexpr std::string_view kInstrumental = "\u266A";

// A missing key, a value of another type such as null, and an empty string are all treated as
// absent, so callers have one case to test.
std::optional<std::string> nonEmptyString(const nlohmann::json& record, const char* key)
{
    const auto found = record.find(key);
    if (found == record.end() || !found->is_string())
        return std::nullopt;
    std::string text = found->get<std::string>();
    if (text.empty())
        return std::nullopt;
    return text;
}

std::vector<LyricLine> demoSet(const std::array<std::string_view, 8>& texts)
{
    std::vector<LyricLine> lines;
    // Lines start at 38 s and follow every 4.5 s: 38, 42.5, 47 and so on up to 69.5 for the
    // eighth.
    for (std::size_t i = 0; i < texts.size(); ++i)
        lines.push_back(LyricLine{int(i), 38 + 4.5 * double(i), std::string(texts[i])});
    return lines;
}

} // namespace

std::string_view toString(State state)
{
    switch (state) {
    case State::idle:
        return "idle";
    case State::loading:
        return "loading";
    case State::synced:
        return "synced";
    case State::plain:
        return "plain";
    case State::none:
        return "none";
    }
    return {};
}

std::string trackKey(std::string_view artist, std::string_view title)
{
    return std::string(artist) + "|" + std::string(title);
}

std::optional<std::string> wholeSeconds(double seconds)
{
    // NaN and infinity are turned away first, since neither can be converted to an integer. Halves
    // round away from zero, so 214.5 gives "215".
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double rounded = std::round(seconds);
    // Beyond 2^63 there is no whole number to write.
    if (std::fabs(rounded) >= 9.2e18)
        return std::nullopt;
    return std::to_string(static_cast<long long>(rounded));
}

QueryItems exactQuery(std::string_view title, std::string_view artist, std::string_view album, double duration)
{
    QueryItems items = {
        {"track_name", std::string(title)},
        {"artist_name", std::string(artist)},
        {"album_name", std::string(album)},
    };
    // A duration that cannot be written as whole seconds is left out of the query, which then goes
    // by names alone.
    if (const auto whole = wholeSeconds(duration))
        items.emplace_back("duration", *whole);
    return items;
}

// Brackets go first, then everything from a dash with white space on both sides: "Song (Live) -
// 2011 Mix" becomes "Song - 2011 Mix" and then "Song". A hyphen inside a word, as in "Anti-Hero",
// stays. Curly single quotes become straight ones.
std::string cleanedTitle(std::string_view title)
{
    static const detail::Replacer bracketed(R"(\s*[\(\[].*?[\)\]])");
    static const detail::Replacer dashTail(R"(\s+-\s+.*$)");
    std::string cleaned = dashTail.replaceAll(bracketed.replaceAll(title));
    cleaned = detail::replacedAll(cleaned, "\u2018", "'");
    return detail::replacedAll(cleaned, "\u2019", "'");
}

QueryItems searchQuery(std::string_view title, std::string_view artist)
{
    return {
        {"track_name", cleanedTitle(title)},
        {"artist_name", std::string(artist)},
    };
}

// Nothing means the reply was unusable: unanswered, a status other than 200, or a body that is no
// object. A readable record without lyrics still gives a result, so the caller can tell the two
// apart.
std::optional<Result> readExactReply(const Reply& reply)
{
    if (!reply.answered || reply.status != 200)
        return std::nullopt;
    const nlohmann::json body = parseJson(reply.body);
    if (!body.is_object())
        return std::nullopt;
    return choose(body);
}

Result readSearchReply(const Reply& reply)
{
    // A failed request sets the flag to true, which sets it apart from the results choose() makes
    // when it finds lyrics.
    if (!reply.answered || reply.status != 200)
        return Result{State::none, {}, true};
    const nlohmann::json body = parseJson(reply.body);
    if (!body.is_array() || body.empty())
        return Result{};
    // One element that is not an object rejects the whole list, even when a usable record comes
    // before it.
    for (const nlohmann::json& record : body) {
        if (!record.is_object())
            return Result{};
    }
    // The first record with synced text wins over earlier ones that have only plain text. Without
    // such a record, the first in the list is used.
    for (const nlohmann::json& record : body) {
        if (nonEmptyString(record, "syncedLyrics"))
            return choose(record);
    }
    return choose(body.front());
}

Result choose(const nlohmann::json& record)
{
    if (!record.is_object())
        return Result{};
    if (const auto synced = nonEmptyString(record, "syncedLyrics")) {
        std::vector<LyricLine> lines = parseLRC(*synced);
        // Synced text may hold no readable time stamp at all; the record's plain lyrics are then
        // tried.
        if (!lines.empty())
            return Result{State::synced, std::move(lines), false};
    }
    if (const auto plain = nonEmptyString(record, "plainLyrics"))
        return Result{State::plain, plainLines(*plain), false};
    return Result{};
}

std::vector<LyricLine> plainLines(std::string_view text)
{
    std::vector<LyricLine> lines;
    for (const std::string& piece : detail::splitLines(text)) {
        std::string line = detail::trimmedSpaces(piece);
        // The id is the count of lines kept so far, so skipped blank lines leave no gaps in the
        // numbering.
        if (!line.empty())
            lines.push_back(LyricLine{int(lines.size()), std::nullopt, std::move(line)});
    }
    return lines;
}

std::vector<LyricLine> parseLRC(std::string_view text)
{
    std::vector<LyricLine> lines;
    for (const std::string& line : detail::splitLines(text)) {
        std::string_view rest = line;
        std::vector<double> times;
        // A line may carry several stamps before its words: "[00:12.50][01:10]Hello" collects 12.5
        // and 70 and yields two lines with the same words. Each bracket is removed whether or not
        // it held a time.
        while (rest.starts_with('[')) {
            const auto close = rest.find(']', 1);
            if (close == std::string_view::npos)
                break;
            std::vector<std::string> pieces = detail::split(rest.substr(1, close - 1), ":");
            std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
            // Only minutes and seconds are accepted. "[1:02:03]" has three pieces and adds no
            // time, and a tag whose two pieces are not both numbers adds none either.
            if (pieces.size() == 2) {
                const auto minutes = detail::decimalValue(pieces[0]);
                const auto seconds = detail::decimalValue(pieces[1]);
                if (minutes && seconds)
                    times.push_back(*minutes * 60 + *seconds);
            }
            rest.remove_prefix(close + 1);
        }
        if (times.empty())
            continue;
        std::string words = detail::trimmedSpaces(rest);
        // A stamp without words marks a pause; the note sign gives it a visible line, which also
        // ends the previous one on time.
        if (words.empty())
            words = kInstrumental;
        for (double time : times)
            lines.push_back(LyricLine{0, time, words});
    }
    // Repeated lines were added next to each other, so they must be sorted into playing order. The
    // stable sort keeps lines with equal times in text order, and the time can be dereferenced
    // because each line above was given one.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& a, const LyricLine& b) { return *a.time < *b.time; });
    // Ids are assigned after sorting so that each equals the line's index.
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].id = int(i);
    return lines;
}

std::optional<std::size_t> currentIndex(State state, const std::vector<LyricLine>& lines, double position)
{
    if (state != State::synced)
        return std::nullopt;
    // Searching from the end finds the latest line that has started, with kLead bringing each line
    // forward. The decrement inside the condition stops the unsigned index at zero and also
    // handles an empty list. Before the first line there is no current one.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].time.value_or(0) <= position + kLead)
            return i;
    }
    return std::nullopt;
}

const std::vector<LyricLine>& demoLyrics()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<LyricLine> lines = demoSet({
        "Headlights on the empty road",
        "The city hums a song we know",
        "Radio low, the windows down",
        "Chasing neon out of town",
        "\u266A",
        "Every mile a little lighter",
        "Every turn the stars burn brighter",
        "Midnight drive, just you and me",
    });
    return lines;
}

const std::vector<LyricLine>& showcaseLyrics()
{
    static const std::vector<LyricLine> lines = demoSet({
        "We folded wishes out of paper",
        "Lit them one by one",
        "Watched them drift above the harbour",
        "Racing with the sun",
        "Hold the light a little longer",
        "Let the evening stay",
        "Paper lanterns, carry us",
        "A little further away",
    });
    return lines;
}

const std::vector<LyricLine>& demoLyricsFor(std::string_view title)
{
    return title == kShowcaseTitle ? showcaseLyrics() : demoLyrics();
}

} // namespace NotchCore::Lyrics
