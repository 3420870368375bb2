/*
 * Turns a spoken transcript into a timer or playback command with the reply to speak, and holds no
 * state of its own. The text is lower-cased once, then tried as a timer, pause, play, skip or
 * question about the track, and the first match wins. A timer's length is found by rewriting the
 * sentence until the duration parser can read what remains. The playback state passed in decides
 * whether pause and play apply.
 */
#include "NotchCore/VoiceCommands.h"

#include "NotchCore/Durations.h"
#include "NotchCore/UnicodeText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace NotchCore::VoiceCommands {

namespace {

constexpr std::array<std::string_view, 4> kPausePhrases = {"pause", "stop the music", "pause the music", "pause music"};
constexpr std::array<std::string_view, 4> kPlayPhrases = {"play", "resume", "play music", "resume music"};

// Returns the text unchanged when ICU fails to compile, match or replace, so the chain in
// timerSeconds() simply carries on with its input.
std::string replacedByPattern(std::string_view text, const char* pattern, const char* replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    if (U_FAILURE(status))
        return std::string(text);
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // An ICU matcher refers to its pattern and input instead of copying them, so both must be
    // locals that outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    const icu::UnicodeString output = matcher->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    output.toUTF8String(out);
    return out;
}

bool beginsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix))
            return true;
    }
    return false;
}

std::optional<Command> timerCommand(std::string_view lower)
{
    if (lower.find("timer") == std::string_view::npos && !lower.starts_with("remind me in"))
        return std::nullopt;
    // The negated tests below also refuse NaN, and the upper bound keeps the cast to long long
    // defined.
    const double seconds = timerSeconds(lower);
    // A length past what a whole number of seconds can hold names no timer anyone can run.
    if (!(seconds > 0) || !(seconds < static_cast<double>(std::numeric_limits<long long>::max())))
        return std::nullopt;
    const auto whole = static_cast<long long>(seconds);
    // A fraction such as 0.4 truncates to 0, which is no valid timer length.
    if (whole < 1)
        return std::nullopt;
    return Command{Command::Kind::startTimer, whole, "Timer set for " + spoken(whole) + "."};
}

} // namespace

double timerSeconds(std::string_view lowerCased)
{
    // Must run before the article step, which would turn "half an hour" into "half 1 hour".
    std::string text = detail::replacedAll(lowerCased, "half an hour", "30 minutes");
    // An article before a unit counts as one and must be rewritten before the filler step drops
    // it: "remind me in an hour" becomes "remind me in 1 hour", then "1 hour" amid spaces.
    text = replacedByPattern(text, "\\ban? (minute|hour|second)", "1 $1");
    text = replacedByPattern(text, "[^0-9a-z: ]", " ");
    text = replacedByPattern(text, "\\b(set|start|a|an|the|for|timer|remind|me|in|please)\\b", " ");
    return Durations::parse(text);
}

std::string spoken(long long seconds)
{
    return Durations::spokenText(seconds);
}

std::optional<Command> command(std::string_view transcript, const Playback& playback)
{
    const std::string lower = detail::lowercased(transcript);
    if (auto timer = timerCommand(lower))
        return timer;
    for (std::string_view phrase : kPausePhrases) {
        if (lower.starts_with(phrase)) {
            if (playback.isPlaying)
                return Command{Command::Kind::playPause, 0, "Paused."};
            // With nothing playing there is nothing to pause, but the later phrases are still
            // tried.
            break;
        }
    }
    for (std::string_view phrase : kPlayPhrases) {
        // Equality, unlike the prefix test for pause, leaves a longer sentence such as "play some
        // jazz" to be searched.
        if (lower == phrase) {
            if (!playback.isPlaying && playback.hasTrack)
                return Command{Command::Kind::playPause, 0, "Playing."};
            break;
        }
    }
    if (beginsWithAny(lower, {"next", "skip"}))
        return Command{Command::Kind::nextTrack, 0, "Next."};
    if (beginsWithAny(lower, {"previous", "go back"}))
        return Command{Command::Kind::previousTrack, 0, "Previous."};
    if (lower.find("what's playing") != std::string::npos || lower.find("what is playing") != std::string::npos
        || lower.find("what song is this") != std::string::npos) {
        if (!playback.hasTrack)
            return Command{Command::Kind::nowPlaying, 0, "Nothing is playing."};
        // A track without a known artist is named alone, not followed by an empty ", by".
        if (playback.artist.empty())
            return Command{Command::Kind::nowPlaying, 0, playback.title + "."};
        return Command{Command::Kind::nowPlaying, 0, playback.title + ", by " + playback.artist + "."};
    }
    return std::nullopt;
}

} // namespace NotchCore::VoiceCommands
