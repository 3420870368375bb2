#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// The spoken phrases carried out on the computer instead of being searched: starting a
/// timer, pausing and resuming playback, skipping tracks and asking what plays. A fixed
/// table from the transcript to a command and the short reply to speak; the caller acts.
namespace VoiceCommands {

/// What plays now, as the music store knows it.
struct Playback {
    bool isPlaying = false;
    bool hasTrack = false;
    std::string title;
    std::string artist;
};

/// A command found in a transcript.
struct Command {
    enum class Kind {
        /// Start a timer of `seconds` without a label, and open the active notch on the
        /// timers page (held open) when there is one.
        startTimer,
        /// Toggle playback (pausing what plays, or resuming what is paused).
        playPause,
        nextTrack,
        previousTrack,
        /// Nothing to do but answer.
        nowPlaying,
    };
    Kind kind = Kind::nowPlaying;
    /// startTimer: the timer's length in whole seconds, above 0.
    long long seconds = 0;
    /// The reply to speak.
    std::string reply;

    friend bool operator==(const Command&, const Command&) = default;
};

/// The command of a trimmed transcript, given what plays; nothing when the text is no
/// command (it is then searched as a question).
std::optional<Command> command(std::string_view transcript, const Playback& playback);

/// The timer length a timer phrase names, in seconds (fraction kept); 0 when it names none.
double timerSeconds(std::string_view lowerCased);

/// The spoken form of a whole number of seconds: "1 hour 2 minutes 5 seconds"; "0 minutes"
/// below 1.
std::string spoken(long long seconds);

} // namespace VoiceCommands

} // namespace NotchCore
