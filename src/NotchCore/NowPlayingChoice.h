#pragma once

#include "NotchCore/MediaRecords.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The decisions of the now-playing store that need no platform: which candidate is
// shown, what is remembered of players that went quiet, when artwork is due, and the
// position clock. The store feeds them from the GUI thread; nothing here is shared.
namespace NotchCore::NowPlaying {

/// A time on one monotonic clock, in seconds since that clock's epoch
/// (e.g. Platform::Clock::uptime()); only differences are used.
using Seconds = std::chrono::duration<double>;

/// How long an item stays on show, paused, after its player stopped sending audio.
inline constexpr Seconds kRememberFor{600};

/// bundleID + "|" + title: the key of the play history.
std::string trackKey(const MediaItem& item);
/// bundleID + "|" + title + "|" + album: the key of the item whose artwork was asked for.
std::string artworkKey(const MediaItem& item);

/// The name shown for the winner's player: the display name of its installed application
/// (every ".app" taken out), else the winner's artist; a player of kSources gets the
/// table's name whatever the application is called.
std::string sourceName(const MediaItem& winner, const std::optional<std::string>& appName);

/// Which candidate a poll shows, and everything the poll remembers for later polls: the
/// last time each track was seen playing, and the last item of each player outside the
/// scripted ones, kept on show (paused) while it stays quiet.
class Chooser {
public:
    /// What the chooser asks of the running system.
    struct Environment {
        /// Whether an application with that identifier runs; without it nothing does.
        std::function<bool(std::string_view bundleID)> isRunning;
        /// Players whose whole state is read on every poll: they are never remembered, and
        /// a music item of theirs carries the shown shuffle state.
        std::function<bool(std::string_view bundleID)> isScripted = isScriptableID;
        /// Display name of the installed application with that identifier; nothing when
        /// none is installed.
        std::function<std::optional<std::string>(std::string_view bundleID)> appName;
    };

    struct Seen {
        MediaItem item;
        Seconds at;

        friend bool operator==(const Seen&, const Seen&) = default;
    };

    /// The result of a poll that has something to show.
    struct Outcome {
        Candidate winner;
        Source source;
        /// Whether the shown shuffle state takes the winner's.
        bool publishShuffle = false;
        /// The artwork key when the winner's artwork must be loaded now; nothing when the
        /// artwork shown (or on its way) is already the winner's.
        std::optional<std::string> loadArtwork;
    };

    /// Takes a poll's candidates, in the order the sources were asked, with the source
    /// shown when the poll began. Nothing when there is nothing to show: the store then
    /// clears what it shows.
    std::optional<Outcome> apply(std::vector<Candidate> candidates, const std::optional<Source>& current,
                                 Seconds now, const Environment& environment);

    /// The shown item was cleared: its artwork is asked for again next time.
    void clear() { m_artworkKey.clear(); }

    /// Key of the item whose artwork was last asked for; a load that finishes for another
    /// key is stale and must be dropped.
    const std::string& artworkKey() const { return m_artworkKey; }

    const std::map<std::string, Seen>& remembered() const { return m_remembered; }
    const std::map<std::string, Seconds>& lastPlayed() const { return m_lastPlayed; }

private:
    std::map<std::string, Seconds> m_lastPlayed;
    std::map<std::string, Seen> m_remembered;
    std::string m_artworkKey;
};

/// The winner among `candidates`: the first playing one, preferring the player of
/// `current` (compared by identifier) so that what is shown stays when a second player
/// starts; with none playing, the one last seen playing (ties and never-seen tracks go
/// to the earlier one). Nothing for an empty list.
std::optional<std::size_t> chooseWinner(const std::vector<Candidate>& candidates, const std::optional<Source>& current,
                                        const std::map<std::string, Seconds>& lastPlayed);

/// The shown position: where it was at `baseDate`, running on while playing but never
/// past the end. A zero duration (live streams, items without a length) reads 0 while
/// playing.
struct PositionClock {
    double basePosition = 0;
    Seconds baseDate{0};

    double position(bool playing, double duration, Seconds now) const;
    void rebase(double position, Seconds now);
    /// Play/pause: keeps the position as it stands at the switch, so pausing freezes the
    /// timeline where it is and resuming runs on from there.
    void switchPlaying(bool wasPlaying, double duration, Seconds now);
    /// The demo track's tick: from the end it starts again at 0.
    void loopDemo(bool playing, double duration, Seconds now);
};

/// The demo track of each kind.
struct DemoTrack {
    std::string_view title;
    std::string_view artist;
    std::string_view album;
    double duration = 0;
};

DemoTrack demoTrack(MediaKind kind);
/// Where the demo track starts, in seconds.
inline constexpr double kDemoStart = 42;

} // namespace NotchCore::NowPlaying
