#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rules of the lyrics lookup that need no network: the two requests, reading their
// answers, the LRC time tags, and the line current at a playback position. Pure
// functions, callable from any thread.
namespace NotchCore::Lyrics {

/// One line of lyrics.
struct LyricLine {
    /// Position of the line in its list, from 0.
    int id = 0;
    /// Start in seconds from the beginning of the track; nothing for plain lyrics.
    std::optional<double> time;
    /// "♪" for an instrumental gap.
    std::string text;

    friend bool operator==(const LyricLine&, const LyricLine&) = default;
};

/// What the store's lines hold.
enum class State {
    idle,    ///< nothing asked yet
    loading,
    synced,  ///< lines with times
    plain,   ///< lines without times
    none,    ///< no lyrics, or the lookup failed
};

std::string_view toString(State state);

/// The outcome of a lookup. A failed lookup shows as `none` but is not an answer about
/// the track: it must not be kept as the track's result, so it is asked again later.
struct Result {
    State state = State::none;
    std::vector<LyricLine> lines;
    /// The service could not be asked or did not answer (no connection, time-out, an
    /// error status).
    bool failed = false;

    friend bool operator==(const Result&, const Result&) = default;
};

/// What came back for one request.
struct Reply {
    /// False when no HTTP answer came (no connection, time-out, cancelled).
    bool answered = false;
    int status = 0;
    std::string body;
};

using QueryItems = std::vector<std::pair<std::string, std::string>>;

/// The lookup's paths on the service's host (GET, answers JSON).
inline constexpr std::string_view kGetPath = "/api/get";
inline constexpr std::string_view kSearchPath = "/api/search";
/// Seconds a request may take.
inline constexpr double kRequestTimeout = 8;
/// A synced line becomes current this long before its time.
inline constexpr double kLead = 0.25;

/// artist + "|" + title: the track a load is for.
std::string trackKey(std::string_view artist, std::string_view title);

/// A duration in whole seconds (halves away from zero); nothing when it is not finite
/// or too large to be a whole number of seconds.
std::optional<std::string> wholeSeconds(double seconds);

/// The exact request's query items, in order: track, artist, album and duration; the
/// duration is left out when it has no whole-second form.
QueryItems exactQuery(std::string_view title, std::string_view artist, std::string_view album, double duration);

/// The title searched for: without parenthesised and bracketed parts, without " - " and
/// what follows, with curly apostrophes made straight.
std::string cleanedTitle(std::string_view title);

/// The search request's query items: the cleaned title and the artist.
QueryItems searchQuery(std::string_view title, std::string_view artist);

/// The exact request's answer, when it decides: a 200 whose body is a JSON object. Nothing
/// when the search must be asked.
std::optional<Result> readExactReply(const Reply& reply);

/// The search request's answer: the first result with synced lyrics, else the first
/// result. `none` for a body that holds no result; failed when there was no 200 answer.
Result readSearchReply(const Reply& reply);

/// Reads one result object: synced lyrics when they give a line, else plain lyrics, else
/// `none`.
Result choose(const nlohmann::json& record);

/// The non-empty lines of plain lyrics, trimmed, numbered from 0, without times.
std::vector<LyricLine> plainLines(std::string_view text);

/// The timed lines of LRC text, sorted by time (equal times keep their order) and
/// numbered from 0. A line with several time tags gives one entry per tag; a line
/// without one gives none; a tag that is no time (an artist tag) is skipped.
std::vector<LyricLine> parseLRC(std::string_view text);

/// The index of the line current at `position` seconds: the last whose time is at most
/// `position` + kLead. Nothing unless `state` is synced, and before the first line.
std::optional<std::size_t> currentIndex(State state, const std::vector<LyricLine>& lines, double position);

/// The title of the marketing shots' second sample track, for which the demo serves
/// showcaseLyrics().
inline constexpr std::string_view kShowcaseTitle = "Paper Lanterns";

/// Built-in lyric sets: eight lines at 38 s, 42.5 s … 69.5 s.
const std::vector<LyricLine>& demoLyrics();
const std::vector<LyricLine>& showcaseLyrics();
/// The set the demo serves for a title.
const std::vector<LyricLine>& demoLyricsFor(std::string_view title);

} // namespace NotchCore::Lyrics
