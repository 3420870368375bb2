/*
 * Checks how one read of the now-playing sources merges media players on the bus, audio streams
 * and window titles into a poll of candidates, running programs, display names and ids marked as
 * scripted. Each test fills the fakes first and then calls read, because a poll is a snapshot and
 * later changes show only in the next one. A player on the bus takes precedence, and a window
 * title serves a program that sends sound without one. Time is passed in as an uptime, so
 * positions come out exact without waiting.
 */
#include "Features/Music/NowPlayingSources.h"
#include "FakeAudioStreams.h"
#include "FakeMediaPlayers.h"
#include "FakeWindowTitles.h"

#include <gtest/gtest.h>

using NotchCore::MediaKind;
using Platform::MediaPlayerState;
using Platform::PlaybackStatus;

namespace {

// Identity is set to the desktop entry, so a display name that differs from the entry, such as
// "Spotify" for "spotify", cannot have come from the player itself.
MediaPlayerState player(const QString& bus, const QString& entry, qint64 pid, PlaybackStatus status,
                        const QString& title, const QString& artist = {})
{
    MediaPlayerState s;
    s.busName = QStringLiteral("org.mpris.MediaPlayer2.") + bus;
    s.desktopEntry = entry;
    s.identity = entry;
    s.pid = pid;
    s.status = status;
    s.track.title = title;
    // Without an artist the list stays empty instead of holding one empty string.
    if (!artist.isEmpty())
        s.track.artists = {artist};
    s.track.length = 200;
    s.position = 30;
    // The position is stamped at uptime 100, so a playing item read at 100 stands at 30 and one
    // read at 110 stands at 30 + 10 = 40.
    s.positionUptime = 100;
    s.canSeek = true;
    return s;
}

Platform::AudioStream stream(qint64 pid, const QString& program, bool corked = false)
{
    Platform::AudioStream s;
    s.pid = pid;
    s.appPid = pid;
    s.program = program;
    s.corked = corked;
    return s;
}

// Returns a pointer into the poll, or null when no candidate has the id. The poll must outlive the
// result, so don't pass a temporary and keep the pointer.
const NotchCore::MediaItem* itemOf(const NowPlayingPoll& poll, const std::string& id)
{
    for (const auto& c : poll.candidates) {
        if (c.item.bundleID == id)
            return &c.item;
    }
    return nullptr;
}

struct Sources {
    Testing::FakeMediaPlayers players;
    Testing::FakeAudioStreams streams;
    Testing::FakeWindowTitles titles;
    // Declared last because it is built from the three fakes above, and members are constructed in
    // order. 4242 stands for the program's own process id.
    SystemNowPlayingSources sources{players, &streams, &titles, 4242};
};

} // namespace

TEST(NowPlayingSources, PlayersGiveTheirWholeStateTheTablesPlayerFirst)
{
    Sources s;
    MediaPlayerState mpv = player("mpv.instance7", "mpv", 700, PlaybackStatus::playing, "First Tone", "Test Artist");
    mpv.track.album = "Test Album";
    mpv.shuffle = true;
    s.players.setPlayer(mpv);
    // Added after mpv yet expected first, which shows that the order does not follow insertion.
    s.players.setPlayer(player("spotify", "spotify", 800, PlaybackStatus::paused, "Song", "Band"));
    s.players.setPlayer(player("vlc", "vlc", 900, PlaybackStatus::stopped, "Film"));

    const NowPlayingPoll poll = s.sources.read(110);
    ASSERT_EQ(poll.candidates.size(), 2u) << "a stopped player gives nothing";
    EXPECT_EQ(poll.candidates[0].item.bundleID, "com.spotify.client");
    EXPECT_FALSE(poll.candidates[0].item.playing);
    const auto& first = poll.candidates[1];
    EXPECT_EQ(first.item.bundleID, "mpv");
    EXPECT_EQ(first.item.title, "First Tone");
    EXPECT_EQ(first.item.artist, "Test Artist");
    EXPECT_EQ(first.item.album, "Test Album");
    EXPECT_EQ(first.item.duration, 200);
    EXPECT_DOUBLE_EQ(first.item.position, 40) << "read at the poll's uptime";
    EXPECT_TRUE(first.item.playing);
    EXPECT_EQ(first.item.kind, MediaKind::music);
    EXPECT_TRUE(first.shuffle);
    // The stopped player is listed here too, although it gives no candidate.
    EXPECT_EQ(poll.scripted, (std::set<std::string>{"mpv", "com.spotify.client", "org.videolan.vlc"}));
    EXPECT_EQ(poll.names.at("com.spotify.client"), "Spotify");
    EXPECT_EQ(poll.names.at("mpv"), "mpv");
    EXPECT_TRUE(poll.running.contains("org.videolan.vlc"));
}

TEST(NowPlayingSources, BrowsersGiveTheirMediaPageWhilePlaying)
{
    struct Case {
        const char* name;
        QString url;
        PlaybackStatus status;
        std::optional<std::string> title; // nothing: no candidate
        std::string artist;
        MediaKind kind = MediaKind::video;
    };
    const std::vector<Case> cases = {
        {"a YouTube page", "https://www.youtube.com/watch?v=abc123", PlaybackStatus::playing, "Cats", "YouTube"},
        {"a page that is no media page", "https://example.org/news", PlaybackStatus::playing, std::nullopt, ""},
        {"no address: the page's own title", "", PlaybackStatus::playing, "(2) Cats - YouTube", "Firefox"},
        {"paused: left to what is remembered", "https://www.youtube.com/watch?v=abc123", PlaybackStatus::paused,
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh sources for each case, so no player carries over from the one before.
        Sources s;
        MediaPlayerState firefox = player("firefox.instance_1_9", "firefox-esr", 500, c.status, "(2) Cats - YouTube");
        firefox.track.url = QUrl(c.url);
        s.players.setPlayer(firefox);
        const NowPlayingPoll poll = s.sources.read(100);
        EXPECT_TRUE(poll.scripted.empty()) << "a browser is never read whole";
        // Holds for every case, including the paused one and the page that gives no candidate.
        EXPECT_TRUE(poll.running.contains("org.mozilla.firefox"));
        const auto* item = itemOf(poll, "org.mozilla.firefox");
        if (!c.title) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        // With the YouTube address, "(2) Cats - YouTube" is cut to "Cats"; without an address the
        // same title stays whole and the browser's name stands in as artist.
        EXPECT_EQ(item->title, *c.title);
        EXPECT_EQ(item->artist, c.artist);
        EXPECT_EQ(item->kind, c.kind);
        EXPECT_TRUE(item->playing);
    }
}

TEST(NowPlayingSources, ProgramsSendingAudioWithoutAPlayerAreReadFromTheirWindowTitle)
{
    Sources s;
    s.titles.setWindows({
        {1, 900, "Other Window", "vlc", "vlc", false},
        {2, 900, "holiday.video.mkv - VLC media player", "vlc", "vlc", true},
        {3, 4242, "Quillmere", "quillmere", "Quillmere", false},
    });
    // The stream of 4242 also names vlc, so only its process id can rule it out, while paplay is
    // ruled out by its program name.
    s.streams.setStreams({stream(900, "vlc"), stream(4242, "vlc"), stream(300, "paplay")});
    NowPlayingPoll poll = s.sources.read(100);
    ASSERT_EQ(poll.candidates.size(), 1u) << "our own sound and programs of no table never count";
    const auto& vlc = poll.candidates[0].item;
    EXPECT_EQ(vlc.bundleID, "org.videolan.vlc");
    // Both vlc windows belong to process 900, and the second one's title is used: the player
    // suffix and the extension go, and the remaining dot becomes a space.
    EXPECT_EQ(vlc.title, "holiday video");
    EXPECT_EQ(vlc.artist, "VLC");
    EXPECT_TRUE(vlc.playing);
    EXPECT_EQ(poll.names.at("org.videolan.vlc"), "VLC");

    // Paused, its stream sends nothing; the program still runs.
    s.streams.setStreams({stream(900, "vlc", true)});
    poll = s.sources.read(100);
    EXPECT_TRUE(poll.candidates.empty());
    EXPECT_TRUE(poll.running.contains("org.videolan.vlc"));

    // With a player on the bus it is read from the player, once.
    s.streams.setStreams({stream(900, "vlc")});
    s.players.setPlayer(player("vlc", "vlc", 900, PlaybackStatus::playing, "Holiday"));
    poll = s.sources.read(100);
    ASSERT_EQ(poll.candidates.size(), 1u);
    // The window title would still give "holiday video", so this value proves that the player was
    // read instead.
    EXPECT_EQ(poll.candidates[0].item.title, "Holiday");
    EXPECT_TRUE(poll.scripted.contains("org.videolan.vlc"));

    // Without a sound server or an X server the players still count.
    SystemNowPlayingSources bare(s.players, nullptr, nullptr, 0);
    EXPECT_EQ(bare.read(100).candidates.size(), 1u);
}
