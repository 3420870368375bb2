/*
 * Checks what a MusicController shows from its polls and which commands it sends to players. Time
 * is moved by hand on a fake clock, which sets off the ticks, but a poll's result may come back
 * from a worker thread, so tests wait for the polled signal in the real event loop. The fixture's
 * tests hand finished polls to the controller through GatedSources. The last two put
 * SystemNowPlayingSources under it instead, once with a real clock and no reachable services, once
 * with fake players, streams and windows.
 */
#include "Features/Music/MusicController.h"
#include "FakeAudioStreams.h"
#include "FakeClock.h"
#include "FakeMediaPlayers.h"
#include "FakeSettingsApp.h"
#include "LogCount.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/MprisPlayers.h"
#include "Platform/PulseAudioStreams.h"
#include "Platform/WindowTitles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <mutex>

using NotchCore::MediaItem;
using NotchCore::NowPlaying::Candidate;
using Platform::MediaCommand;

namespace {

// Real milliseconds, unlike the seconds given to the fake clock. It is an upper limit, and a wait
// ends as soon as its condition holds.
constexpr int kWaitMs = 5000;

// Sources whose reads a test can hold at the gate, to see what the store does while a
// worker is out.
class GatedSources final : public NowPlayingSources {
public:
    NowPlayingPoll read(double) const override
    {
        // Counted before the gate, so a test can see that a worker has come in while it is still
        // held there. The poll is copied only after the gate, so a held read returns whatever was
        // set last.
        ++reads;
        if (gated)
            gate.acquire();
        std::lock_guard lock(mutex);
        return poll;
    }

    void set(NowPlayingPoll next)
    {
        std::lock_guard lock(mutex);
        poll = std::move(next);
    }

    // Atomic because a worker counts while the test's thread looks; mutable because read() is
    // const. The poll itself is guarded by the mutex for the same reason.
    mutable std::atomic<int> reads{0};
    std::atomic<bool> gated{false};
    mutable QSemaphore gate;
    mutable std::mutex mutex;
    NowPlayingPoll poll;
};

// Artist and the duration of 200 s are fixed; positions in the tests are worked out from the
// default start at 10 s.
MediaItem item(const std::string& id, const std::string& title, bool playing, double position = 10)
{
    MediaItem i;
    i.bundleID = id;
    i.title = title;
    i.artist = "Artist";
    i.duration = 200;
    i.position = position;
    i.playing = playing;
    return i;
}

// A poll where `id` is a player read whole, on the bus as `bus`.
NowPlayingPoll whole(const std::string& id, const MediaItem& shown, bool shuffle = false)
{
    NowPlayingPoll p;
    p.candidates.push_back(Candidate{shown, shuffle});
    p.running = {id};
    p.names = {{id, "Player"}};
    // This entry is what marks the player as read whole. The browser polls below leave it out, and
    // the controller then offers no seeking or shuffling for them.
    p.scripted = {id};
    return p;
}

Platform::MediaPlayerState busPlayer(const QString& bus, const QString& entry)
{
    Platform::MediaPlayerState s;
    s.busName = bus;
    s.desktopEntry = entry;
    s.status = Platform::PlaybackStatus::playing;
    // A seek passes this track id on to the player along with the position.
    s.track.trackId = QStringLiteral("/track/1");
    s.canSeek = true;
    s.canRaise = true;
    s.shuffle = false;
    return s;
}

class MusicControllerTest : public ::testing::Test {
protected:
    // Runs the next tick and waits for its result.
    void tick(double seconds = MusicController::kPollSeconds)
    {
        // The spy has to exist before the clock moves, or a poll that ends within advance() would
        // be missed and the wait would run out.
        QSignalSpy polled(&music, &MusicController::polled);
        clock.advance(seconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !polled.isEmpty(); }, kWaitMs));
    }

    Testing::FakeClock clock;
    Testing::FakeMediaPlayers players;
    Testing::FakeSettingsApp settings;
    GatedSources sources;
    // Declared last, so it is destroyed before the clock, sources, players and settings it was
    // given.
    MusicController music{clock, MusicController::Wires{&sources, &players, nullptr, &settings}};
};

// Window titles that count how often they are read: each read is round trips to the X server.
class CountedWindowTitles final : public Platform::WindowTitles {
public:
    QList<Platform::TopWindow> windows() const override
    {
        ++reads;
        std::lock_guard lock(mutex);
        return list;
    }

    void set(QList<Platform::TopWindow> next)
    {
        std::lock_guard lock(mutex);
        list = std::move(next);
    }

    // The titles are read away from the GUI thread, so the count is atomic and the list is copied
    // under the mutex.
    mutable std::atomic<int> reads{0};
    mutable std::mutex mutex;
    QList<Platform::TopWindow> list;
};

} // namespace

TEST_F(MusicControllerTest, ShowsThePolledItemAndDropsTicksWhileAWorkerIsOut)
{
    sources.set(whole("mpv", item("mpv", "First Tone", true)));
    clock.advance(0.5);
    EXPECT_EQ(sources.reads, 0) << "the first poll comes a second after creation";

    // The gate is closed before the clock reaches the first tick at 1 s, so that very read is the
    // one held.
    sources.gated = true;
    clock.advance(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.reads == 1; }, kWaitMs));
    EXPECT_TRUE(music.polling());
    clock.advance(3); // three ticks while the worker is out
    // Real time for a worker that should not exist to show up in the count. Without it the check
    // could pass too early.
    QTest::qWait(50);
    EXPECT_EQ(sources.reads, 1) << "ticks are dropped, not queued";

    QSignalSpy polled(&music, &MusicController::polled);
    // Opened before the release: the one permit frees the read already waiting, and later reads do
    // not stop at the gate at all.
    sources.gated = false;
    sources.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !polled.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(music.polling());
    EXPECT_EQ(music.title(), "First Tone");
    EXPECT_EQ(music.artist(), "Artist");
    EXPECT_EQ(music.sourceName(), "Player");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.hasTrack());
    EXPECT_TRUE(music.scriptable());
    // The reading is of the moment its poll began (uptime 1), and runs on from there.
    EXPECT_DOUBLE_EQ(music.position(), 10 + 3);

    tick();
    EXPECT_EQ(sources.reads, 2) << "the next tick polls again";

    // Nothing left to show clears the display.
    sources.set({});
    tick();
    EXPECT_FALSE(music.source());
    EXPECT_EQ(music.title(), "");
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(MusicControllerTest, ABrowserPageThatFallsQuietStaysPausedForTenMinutes)
{
    // The page is a candidate and its browser is running, but nothing marks it as read whole,
    // hence not scriptable.
    NowPlayingPoll playing;
    playing.candidates.push_back(Candidate{item("org.mozilla.firefox", "Cats", true), false});
    playing.running = {"org.mozilla.firefox"};
    playing.names = {{"org.mozilla.firefox", "Firefox"}};
    sources.set(playing);
    tick();
    ASSERT_EQ(music.title(), "Cats");
    EXPECT_FALSE(music.scriptable());

    NowPlayingPoll quiet;
    // The browser still runs but offers no candidate. That combination keeps the last page on show
    // as paused.
    quiet.running = {"org.mozilla.firefox"};
    sources.set(quiet);
    tick();
    EXPECT_EQ(music.title(), "Cats");
    EXPECT_FALSE(music.isPlaying());
    // The page was last seen at uptime 1 and found quiet at 2. This goes to 601, which is 600 s
    // after it was seen; the next tick at 602 is past the limit.
    tick(599);
    EXPECT_EQ(music.title(), "Cats") << "600 s after it was last seen it still shows";
    tick();
    EXPECT_FALSE(music.source());
}

TEST_F(MusicControllerTest, TheDemoLoopsAndOwnsTheStateWhileOn)
{
    // The demo shows at once, without waiting for a tick.
    music.setMockEnabled(true);
    EXPECT_EQ(music.title(), "Midnight Drive");
    EXPECT_EQ(music.sourceName(), "Mock");
    EXPECT_DOUBLE_EQ(music.position(), 42);
    EXPECT_TRUE(music.canSeek());
    EXPECT_TRUE(music.canShuffle());
    // 42 + 171 = 213 is still inside the track; one second more reaches 214, where the position
    // returns to 0.
    clock.advance(171);
    EXPECT_DOUBLE_EQ(music.position(), 213);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(music.position(), 0) << "from the end it starts again";
    clock.advance(5);
    EXPECT_DOUBLE_EQ(music.position(), 5);
    EXPECT_EQ(sources.reads, 0) << "no player is read while the demo runs";

    // The demo takes no commands and has no player to show.
    EXPECT_TRUE(music.appIcon().isNull());
    music.openApp();
    EXPECT_TRUE(players.raises.isEmpty());
    music.playPause();
    music.seek(100);
    music.toggleShuffle();
    EXPECT_TRUE(players.commands.isEmpty());
    EXPECT_TRUE(players.positions.isEmpty());
    EXPECT_TRUE(players.shuffles.isEmpty());
    // Play/pause and shuffle did act, but on the demo's own state and not on a player.
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(music.shuffling());

    // Switched on while a worker is out: the worker's result is dropped.
    music.setMockEnabled(false);
    EXPECT_FALSE(music.source());
    sources.set(whole("mpv", item("mpv", "First Tone", true)));
    sources.gated = true;
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.reads == 1; }, kWaitMs));
    // The order is the point: the worker is already held with "First Tone" to deliver when the
    // demo starts. Its return is still signalled as polled, which is what the wait below relies
    // on, but the title must not change.
    music.setMockEnabled(true);
    QSignalSpy polled(&music, &MusicController::polled);
    sources.gated = false;
    sources.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !polled.isEmpty(); }, kWaitMs));
    EXPECT_EQ(music.title(), "Midnight Drive");
}

TEST_F(MusicControllerTest, CommandsReachTheShownPlayerAndAPlayerReadWholeIsReadAgainSoon)
{
    // The poll knows this player as "mpv" while the bus knows it by a longer name. Commands have
    // to arrive under the bus name.
    players.setPlayer(busPlayer("org.mpris.MediaPlayer2.mpv.instance9", "mpv"));
    sources.set(whole("mpv", item("mpv", "First Tone", true, 10), true));
    tick();
    ASSERT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.shuffling()) << "a player read whole gives its shuffle state";
    EXPECT_TRUE(music.canSeek());
    EXPECT_TRUE(music.canShuffle());
    const int reads = sources.reads;

    // 0.6 s after the poll, so the early read 0.3 s after the command falls at 0.9 s, ahead of the
    // regular tick at 1 s. A read seen by then can only be the early one.
    clock.advance(0.6);
    music.playPause();
    ASSERT_EQ(players.commands.size(), 1);
    EXPECT_EQ(players.commands[0],
              std::make_pair(QString("org.mpris.MediaPlayer2.mpv.instance9"), MediaCommand::playPause));
    EXPECT_FALSE(music.isPlaying()) << "flipped at once, before the player answers";
    EXPECT_DOUBLE_EQ(music.position(), 10.6) << "the timeline stops where it stood";
    clock.advance(0.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.reads == reads + 1; }, kWaitMs)) << "read again 0.3 s later";

    music.next();
    music.previous();
    ASSERT_EQ(players.commands.size(), 3);
    EXPECT_EQ(players.commands[1].second, MediaCommand::next);
    EXPECT_EQ(players.commands[2].second, MediaCommand::previous);

    // The player is sent whole seconds, 83, while the timeline keeps the exact 83.9.
    music.seek(83.9);
    ASSERT_EQ(players.positions.size(), 1);
    EXPECT_EQ(players.positions[0],
              std::make_tuple(QString("org.mpris.MediaPlayer2.mpv.instance9"), QString("/track/1"), 83.0));
    EXPECT_DOUBLE_EQ(music.basePosition(), 83.9) << "the timeline shows the target until the next poll";
    // Neither target may add a command, so the count stays at the one from the valid seek.
    music.seek(std::nan(""));
    music.seek(1e300);
    EXPECT_EQ(players.positions.size(), 1) << "no command for a target that is no position";

    music.toggleShuffle();
    ASSERT_EQ(players.shuffles.size(), 1);
    // The poll said shuffle was on although the bus player says off. The poll's value is the one
    // toggled, so the command asks for off.
    EXPECT_FALSE(players.shuffles[0].second);

    music.openApp();
    EXPECT_EQ(players.raises, QStringList{"org.mpris.MediaPlayer2.mpv.instance9"});
    music.openOutputPicker();
    EXPECT_EQ(settings.opened, QList{Platform::SettingsApp::Panel::Sound});
}

TEST_F(MusicControllerTest, ABrowserPageGetsItsPlayersCommandButNoEarlyRead)
{
    // The page's id and the player's desktop entry differ, yet the command must still find this
    // player.
    players.setPlayer(busPlayer("org.mpris.MediaPlayer2.firefox.instance_1_2", "firefox-esr"));
    NowPlayingPoll page;
    page.candidates.push_back(Candidate{item("org.mozilla.firefox", "Cats", true), false});
    page.running = {"org.mozilla.firefox"};
    sources.set(page);
    tick();
    ASSERT_EQ(music.title(), "Cats");
    // The bus player itself claims it can seek; what counts is that the page was not read whole.
    EXPECT_FALSE(music.canSeek());
    EXPECT_FALSE(music.canShuffle());
    const int reads = sources.reads;

    music.playPause();
    ASSERT_EQ(players.commands.size(), 1);
    EXPECT_EQ(players.commands[0].second, MediaCommand::playPause);
    EXPECT_FALSE(music.isPlaying());
    // Past the 0.3 s of an early read but short of the next regular tick, so no read at all is
    // due. The real wait then gives a wrong one time to appear.
    clock.advance(0.5);
    QTest::qWait(50);
    EXPECT_EQ(sources.reads, reads) << "only the regular tick reads it again";

    music.seek(30);
    EXPECT_TRUE(players.positions.isEmpty()) << "only the timeline moves";
    // Exactly 30, since the page was paused above and its timeline does not run on.
    EXPECT_DOUBLE_EQ(music.position(), 30);
}

TEST(MusicWires, WithoutASessionBusOrASoundServerEachSaysSoOnceAndTheStoreRunsOn)
{
    Log log{nullptr};
    // The variable belongs to the whole process, so it is put back at the end. The separate flag
    // is needed because qgetenv gives an empty value both for an unset variable and for one set to
    // nothing.
    const QByteArray savedServer = qgetenv("PULSE_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    {
        // The inner scope makes everything that uses this connection go away before it is dropped
        // by name and the environment is restored.
        const QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("music-no-bus"));
        ASSERT_FALSE(none.isConnected());
        Platform::SystemClock clock;
        Platform::MprisPlayers players(none, clock);
        Platform::PulseAudioStreams streams(clock);
        SystemNowPlayingSources sources(players, &streams, nullptr, QCoreApplication::applicationPid());
        MusicController music(clock, MusicController::Wires{&sources, &players});
        QSignalSpy polled(&music, &MusicController::polled);
        // This test runs on the real clock. Waiting for three polls is what gives the counts of
        // one below their meaning: a message written at every poll would be counted three times.
        ASSERT_TRUE(QTest::qWaitFor([&] { return polled.size() >= 3; }, 10000));
        EXPECT_FALSE(music.source());
        music.playPause(); // nothing shown: nothing to send, nothing breaks
        EXPECT_EQ(Testing::logCount(log, "there is no session bus"), 1);
        EXPECT_EQ(Testing::logCount(log, "Cannot list the applications sending audio"), 1);
        // The demo still plays.
        music.setMockEnabled(true);
        EXPECT_TRUE(music.isPlaying());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("music-no-bus"));
    if (hadServer)
        qputenv("PULSE_SERVER", savedServer);
    else
        qunsetenv("PULSE_SERVER");
}

// A poll with nothing to find asks nobody and stops the ticks, yet every change between two
// polls is seen as when every tick polled and every poll read everything.
TEST(MusicAtRest, QuietPollsAskNobodyAndStopAndChangesBetweenPollsShowAsBefore)
{
    Testing::FakeClock clock;
    Testing::FakeMediaPlayers players;
    Testing::FakeAudioStreams streams;
    CountedWindowTitles titles;
    SystemNowPlayingSources sources(players, &streams, &titles, QCoreApplication::applicationPid());
    // The streams go to the sources, which read them, and to the controller too, which must hear
    // of changes to start its ticks again.
    MusicController music(clock,
                          MusicController::Wires{&sources, &players, nullptr, nullptr, nullptr, nullptr, &streams});
    // Returns the outcome rather than asserting, so that the caller's ASSERT_TRUE ends the test
    // itself.
    const auto tick = [&](double seconds = MusicController::kPollSeconds) {
        QSignalSpy polled(&music, &MusicController::polled);
        clock.advance(seconds);
        return QTest::qWaitFor([&] { return !polled.isEmpty(); }, kWaitMs);
    };
    // Counts polls without waiting for one, for stretches where none may come. Handling the
    // pending events lets a result that is already queued be counted.
    const auto pollsWithin = [&](double seconds) {
        QSignalSpy polled(&music, &MusicController::polled);
        clock.advance(seconds);
        QCoreApplication::processEvents();
        return polled.count();
    };
    Platform::MediaPlayerState mpv = busPlayer("org.mpris.MediaPlayer2.mpv", "mpv");
    mpv.pid = 800;
    mpv.track.title = "First Tone";

    // A stopped player and a paused program are no candidates: still nothing to ask.
    Platform::MediaPlayerState stopped = busPlayer("org.mpris.MediaPlayer2.rhythmbox", "rhythmbox");
    stopped.status = Platform::PlaybackStatus::stopped;
    players.setPlayer(stopped);
    Platform::AudioStream paused;
    paused.pid = paused.appPid = 900;
    paused.program = QStringLiteral("vlc");
    paused.corked = true;
    streams.setStreams({paused});
    ASSERT_TRUE(tick());
    EXPECT_FALSE(music.source());
    // With nothing to find, the ticks stop until the players or the sound server speak.
    EXPECT_EQ(pollsWithin(20.5), 0);
    EXPECT_EQ(titles.reads, 0);
    // The controller creates its thread as a child object, so finding none shows that the polls so
    // far were done without it.
    const auto playersThread = [&] { return music.findChild<QThread*>(); };
    EXPECT_EQ(playersThread(), nullptr) << "quiet polls need no thread of their own";

    // A player that comes, changes its track and goes between two polls was never seen.
    players.setPlayer(mpv);
    mpv.track.title = "Second Tone";
    players.setPlayer(mpv);
    // These changes start the ticks again, but the poll that follows sees only the end result,
    // which is no player.
    players.removePlayer(mpv.busName);
    // The next poll comes on the old beat, as though the ticks had never stopped.
    EXPECT_EQ(pollsWithin(0.4), 0);
    // The first poll was at 1 s; 20.5 and 0.4 s later it is 21.9 s, and this last 0.1 s reaches
    // the whole second at 22.
    ASSERT_TRUE(tick(0.1));
    EXPECT_FALSE(music.source());
    // One that stays shows its latest track, without a look at the windows.
    players.setPlayer(mpv);
    ASSERT_TRUE(tick());
    EXPECT_EQ(music.title(), "Second Tone");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(titles.reads, 0);
    EXPECT_EQ(playersThread(), nullptr);
    players.removePlayer(mpv.busName);
    ASSERT_TRUE(tick());
    EXPECT_FALSE(music.source());

    // A program known by its window: read while it sends audio, kept on show (paused)
    // while its window stays after the sound stops, cleared once the window goes.
    titles.set({{7, 900, "holiday.video.mkv - VLC media player", "vlc", "vlc", true}});
    // The stream has the same process id, 900, as the window. No longer corked, it makes the
    // program a candidate, and the window then supplies the title.
    paused.corked = false;
    streams.setStreams({paused});
    ASSERT_TRUE(tick());
    // The player's name and the file extension are cut from the window title, and the dot between
    // the words becomes a space.
    EXPECT_EQ(music.title(), "holiday video");
    EXPECT_TRUE(music.isPlaying());
    ASSERT_NE(playersThread(), nullptr) << "the window titles are read off the GUI thread";
    EXPECT_TRUE(playersThread()->isRunning());
    // The sound is gone but the window is still listed, which is enough to keep the item on show
    // as paused.
    streams.setStreams({});
    ASSERT_TRUE(tick());
    EXPECT_EQ(music.title(), "holiday video");
    EXPECT_FALSE(music.isPlaying());
    titles.set({});
    ASSERT_TRUE(tick());
    EXPECT_FALSE(music.source());

    // The base for the counts below: it must hold while nothing is shown and while the browser's
    // player answers for it, and rise only once that player is gone.
    const int reads = titles.reads;
    ASSERT_TRUE(tick());
    EXPECT_EQ(titles.reads, reads) << "back at rest, nothing is asked";

    // A paused browser page is kept on show while its player on the bus says the browser
    // runs; once the player goes, the windows are asked (none shows it) and it clears.
    Platform::MediaPlayerState firefox = busPlayer("org.mpris.MediaPlayer2.firefox.instance_1_2", "firefox-esr");
    firefox.track.title = "Cats";
    players.setPlayer(firefox);
    ASSERT_TRUE(tick());
    EXPECT_EQ(music.title(), "Cats");
    firefox.status = Platform::PlaybackStatus::paused;
    players.setPlayer(firefox);
    ASSERT_TRUE(tick());
    EXPECT_EQ(music.title(), "Cats");
    EXPECT_FALSE(music.isPlaying());
    // The paused player on the bus already proves that the browser runs, so the costlier look at
    // the windows is spared.
    EXPECT_EQ(titles.reads, reads);
    players.removePlayer(firefox.busName);
    ASSERT_TRUE(tick());
    EXPECT_FALSE(music.source());
    EXPECT_GT(titles.reads, reads);
}
