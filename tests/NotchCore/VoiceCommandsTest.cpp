/*
 * Checks how a transcript and the current playback state together become a command with a kind, a
 * length in seconds and a spoken reply. The same phrase can give a command in one state and
 * nothing in another, so each row carries its own playback. The separate function spoken, which
 * turns seconds into words, is tested on its own, and the timer replies use the same wording.
 */
#include "NotchCore/VoiceCommands.h"

#include <gtest/gtest.h>

using namespace NotchCore::VoiceCommands;
using Kind = Command::Kind;

namespace NotchCore::VoiceCommands {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Command; elsewhere a failed comparison would print raw bytes instead.
inline void PrintTo(const Command& c, std::ostream* out)
{
    *out << "{kind " << static_cast<int>(c.kind) << ", " << c.seconds << " s, \"" << c.reply << "\"}";
}
} // namespace NotchCore::VoiceCommands

TEST(VoiceCommands, PhraseTable)
{
    // The playing and paused states differ just in the first flag, so rows that use both show what
    // depends on it. noArtist has an empty artist, for which the reply must drop the ", by ..."
    // part.
    const Playback silent{};
    const Playback playing{true, true, "Blue in Green", "Miles Davis"};
    const Playback paused{false, true, "Blue in Green", "Miles Davis"};
    const Playback noArtist{true, true, "Lecture 4", ""};
    auto timer = [](long long s, std::string reply) { return Command{Kind::startTimer, s, std::move(reply)}; };
    struct Case {
        const char* transcript;
        Playback playback;
        std::optional<Command> expected;
    };
    // Lengths are added up across units: "27:30" is 27 * 60 + 30 = 1650 seconds, and "an hour"
    // counts as one. A bare "ten" has no unit and gives no timer. Pausing needs something playing
    // and "Play music" something paused, while skipping works even in the silent state. "pause the
    // timer" acts on the music.
    const Case cases[] = {
        {"Set a timer for 5 minutes", silent, timer(300, "Timer set for 5 minutes.")},
        {"Remind me in an hour", silent, timer(3600, "Timer set for 1 hour.")},
        {"Half an hour timer", silent, timer(1800, "Timer set for 30 minutes.")},
        {"Timer for 1 minute 30 seconds", silent, timer(90, "Timer set for 1 minute 30 seconds.")},
        {"Timer for 27:30", silent, timer(1650, "Timer set for 27 minutes 30 seconds.")},
        {"timer for 1.5 minutes", silent, timer(360, "Timer set for 6 minutes.")},
        {"start a timer for a second please", silent, timer(1, "Timer set for 1 second.")},
        {"set a 2 hour timer", silent, timer(7200, "Timer set for 2 hours.")},
        {"I need a timer for ten", silent, std::nullopt},
        {"please remind me in 5 minutes", silent, std::nullopt},
        {"pause the timer", playing, Command{Kind::playPause, 0, "Paused."}},
        {"pause the timer", silent, std::nullopt},
        {"Pause", playing, Command{Kind::playPause, 0, "Paused."}},
        {"Pause", silent, std::nullopt},
        {"stop the music now", playing, Command{Kind::playPause, 0, "Paused."}},
        {"Play music", paused, Command{Kind::playPause, 0, "Playing."}},
        {"Play music", playing, std::nullopt},
        {"play", silent, std::nullopt},
        {"play the music", paused, std::nullopt},
        {"Next song", playing, Command{Kind::nextTrack, 0, "Next."}},
        {"skip this one", silent, Command{Kind::nextTrack, 0, "Next."}},
        {"go back", playing, Command{Kind::previousTrack, 0, "Previous."}},
        {"Previous track", playing, Command{Kind::previousTrack, 0, "Previous."}},
        {"What's playing", silent, Command{Kind::nowPlaying, 0, "Nothing is playing."}},
        {"what is playing right now", playing, Command{Kind::nowPlaying, 0, "Blue in Green, by Miles Davis."}},
        {"hey what song is this", paused, Command{Kind::nowPlaying, 0, "Blue in Green, by Miles Davis."}},
        {"what's playing", noArtist, Command{Kind::nowPlaying, 0, "Lecture 4."}},
        {"how tall is everest", playing, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command(c.transcript, c.playback), c.expected) << c.transcript;
}

TEST(VoiceCommands, UnreadableLengthsAreNoTimer)
{
    // Twenty nines exceed the largest 64-bit integer, about 9.2e18, so the length must be refused
    // rather than wrapped into some other number. A length of zero is refused as well.
    EXPECT_EQ(command("timer for 99999999999999999999 hours", {}), std::nullopt);
    EXPECT_EQ(command("timer for 0 minutes", {}), std::nullopt);
}

TEST(VoiceCommands, SpokenLengths)
{
    // Parts that are zero are left out and a count of one takes the singular: 7325 = 2 * 3600 + 2
    // * 60 + 5. Hours are the largest unit, so a full day is "24 hours". Zero and negative lengths
    // both read "0 minutes", so the text is not empty.
    const std::pair<long long, const char*> cases[] = {
        {90, "1 minute 30 seconds"}, {3600, "1 hour"}, {7325, "2 hours 2 minutes 5 seconds"}, {60, "1 minute"},
        {1, "1 second"}, {0, "0 minutes"}, {-5, "0 minutes"}, {3661, "1 hour 1 minute 1 second"},
        {86400, "24 hours"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(spoken(seconds), text) << seconds;
}
