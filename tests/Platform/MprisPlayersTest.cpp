/*
 * Drives the list of MPRIS players over a real session bus, against an mpv process and against a
 * fake service living in the test process. State arrives asynchronously, so a test sends a command
 * or changes the service and then spins the event loop until the list shows the effect. Other test
 * binaries may have players on the same bus, which is why lookups go by process id or by a bus
 * name containing it. Refused input is checked through the lines added to the shared log, and
 * tests whose bus, mpv or sound server is absent skip.
 */
#include "App/Log.h"
#include "Platform/Clock.h"
#include "Platform/MprisPlayers.h"
#include "Platform/PulseAudioStreams.h"
#include "FakeMprisService.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Platform;

namespace {

// An upper bound, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// run takes this long.
constexpr int kWaitMs = 10000;

// mpv with its MPRIS plugin, playing two tagged tones on the test session's sound server
// (or silently when there is none); killed when the fixture goes.
class MpvFixture : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, but TearDown() still runs.
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus (the test runner starts a private one)";
        if (!Testing::mpvWithMprisInstalled())
            GTEST_SKIP() << "needs mpv and mpv-mpris (scripts/bootstrap installs them)";
        ASSERT_TRUE(m_dir.isValid());
        // Title and artist differ between the two files while the album is shared, so a test can
        // tell by the title which track the player is on.
        ASSERT_TRUE(Testing::writeTone(m_dir.filePath("first.wav"), "First Tone", "Test Artist", "Test Album"));
        ASSERT_TRUE(Testing::writeTone(m_dir.filePath("second.wav"), "Second Tone", "Other Artist", "Test Album"));
    }

    void TearDown() override
    {
        // The process may never have been started, for example when SetUp() skipped. After kill()
        // the wait lets it really end before the QProcess is destroyed.
        if (m_mpv.state() != QProcess::NotRunning) {
            m_mpv.kill();
            m_mpv.waitForFinished(5000);
        }
    }

    // Returns 0 when mpv does not start within five seconds, so callers assert a pid above 0. A
    // started process is not yet on the bus; waitFor() covers that gap.
    qint64 startMpv()
    {
        m_mpv.setProgram("mpv");
        // With --idle=no mpv quits after the second tone instead of lingering. The outputs are
        // tried in order, so without a PulseAudio server it falls back to null and still plays.
        m_mpv.setArguments({"--no-video", "--no-terminal", "--idle=no", "--ao=pulse,null",
                            m_dir.filePath("first.wav"), m_dir.filePath("second.wav")});
        m_mpv.start();
        return m_mpv.waitForStarted(5000) ? m_mpv.processId() : 0;
    }

    // Another test binary may run an mpv on the same bus; ours is told by its process.
    static std::optional<MediaPlayerState> playerOf(const MediaPlayers& players, qint64 pid)
    {
        for (const MediaPlayerState& state : players.players()) {
            // Hands back a copy: a caller's state does not follow later changes and has to be
            // fetched again.
            if (state.pid == pid)
                return state;
        }
        return std::nullopt;
    }

    // Looks the player up afresh on every pass and treats an absent one as "not yet", so the
    // condition is never called without a state. The list is updated by the event loop that
    // qWaitFor spins.
    static bool waitFor(const MediaPlayers& players, qint64 pid,
                        const std::function<bool(const MediaPlayerState&)>& condition)
    {
        return QTest::qWaitFor([&] {
            const auto state = playerOf(players, pid);
            return state && condition(*state);
        }, kWaitMs);
    }

    // Members are destroyed in reverse order, so the directory with the tones goes after the
    // process that plays them.
    QTemporaryDir m_dir;
    QProcess m_mpv;
    SystemClock m_clock;
};

TEST_F(MpvFixture, FollowsARealPlayerFromAppearingToLeaving)
{
    // The list and its spies exist before mpv starts, so the player has to be noticed as it
    // arrives and cannot be found by an initial listing.
    MprisPlayers players(QDBusConnection::sessionBus(), m_clock);
    QSignalSpy added(&players, &MediaPlayers::playerAdded);
    QSignalSpy removed(&players, &MediaPlayers::playerRemoved);
    const qint64 pid = startMpv();
    ASSERT_GT(pid, 0);

    // Waiting for the title, not just for the player, makes sure the track's metadata has been
    // read before the fields below are compared.
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.track.title == "First Tone"; }))
        << "mpv did not appear on the bus";
    MediaPlayerState state = *playerOf(players, pid);
    EXPECT_TRUE(state.busName.startsWith("org.mpris.MediaPlayer2.mpv"));
    EXPECT_FALSE(added.isEmpty());
    EXPECT_EQ(state.identity, "mpv");
    EXPECT_EQ(state.desktopEntry, "mpv");
    EXPECT_EQ(state.track.artists, QStringList{"Test Artist"});
    EXPECT_EQ(state.track.album, "Test Album");
    EXPECT_NEAR(state.track.length, 20, 0.1);
    EXPECT_EQ(state.track.url, QUrl::fromLocalFile(m_dir.filePath("first.wav")));
    EXPECT_FALSE(state.track.trackId.isEmpty());
    EXPECT_TRUE(state.canControl);
    EXPECT_TRUE(state.canSeek);
    // The status may come after the metadata, so it gets a wait of its own.
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.status == PlaybackStatus::playing; }));
    // Commands are addressed by bus name, whereas the fixture finds its player by process id.
    const QString bus = state.busName;

    players.send(bus, MediaCommand::pause);
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.status == PlaybackStatus::paused; }));
    // Paused, the position holds still however long we look.
    state = *playerOf(players, pid);
    // A playing track's position would move on with 30 s more of uptime. Exact equality can be
    // asked for even though uptime() is read twice, because a paused position ignores the clock.
    EXPECT_DOUBLE_EQ(state.positionAt(m_clock.uptime() + 30), state.positionAt(m_clock.uptime()));

    // A jump is told by the player (Seeked); the position follows it.
    players.setPosition(bus, state.track.trackId, 12);
    // The player is still paused, so the position stays near 12 once the jump has been reported,
    // and half a second of tolerance is enough.
    ASSERT_TRUE(waitFor(players, pid, [&](const auto& s) { return std::abs(s.positionAt(m_clock.uptime()) - 12) < 0.5; }))
        << playerOf(players, pid)->positionAt(m_clock.uptime());
    // seek() takes an offset, not a position: 12 - 5 = 7, which the next wait looks for.
    players.seek(bus, -5);
    ASSERT_TRUE(waitFor(players, pid, [&](const auto& s) { return std::abs(s.positionAt(m_clock.uptime()) - 7) < 0.5; }))
        << playerOf(players, pid)->positionAt(m_clock.uptime());

    players.send(bus, MediaCommand::play);
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.status == PlaybackStatus::playing; }));
    players.send(bus, MediaCommand::next);
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.track.title == "Second Tone"; }));
    state = *playerOf(players, pid);
    EXPECT_EQ(state.track.artists, QStringList{"Other Artist"});
    EXPECT_LT(state.positionAt(m_clock.uptime()), 5); // a new track starts at its beginning
    players.send(bus, MediaCommand::previous);
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.track.title == "First Tone"; }));

    // Drops earlier departures from the spy. kill() then gives mpv no chance to say goodbye, so
    // its leaving has to be learned from the bus.
    removed.clear();
    m_mpv.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playerOf(players, pid); }, kWaitMs));
    // Other players may leave at the same time, so the spy is searched for our name instead of
    // being counted.
    EXPECT_TRUE(removed.contains(QVariantList{bus}));
}

TEST_F(MpvFixture, FindsAPlayerThatWasRunningBeforeItAndTheStreamItSends)
{
    const qint64 pid = startMpv();
    ASSERT_GT(pid, 0);
    {
        // Wait until the player is on the bus before anyone starts looking.
        MprisPlayers first(QDBusConnection::sessionBus(), m_clock);
        ASSERT_TRUE(waitFor(first, pid, [](const auto&) { return true; }));
    }
    // The first list is already destroyed, so this one starts empty with mpv on the bus and must
    // find it without seeing it arrive.
    MprisPlayers players(QDBusConnection::sessionBus(), m_clock);
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.status == PlaybackStatus::playing; }));

    QProcess pactl;
    pactl.start("pactl", {"info"});
    // waitForFinished() also returns false when pactl cannot be started, so a missing tool and a
    // missing server both end in the skip. The player half of the test has been checked by then.
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        GTEST_SKIP() << "the rest needs the test session's PulseAudio";
    PulseAudioStreams streams(m_clock);
    // The counterpart of playerOf() for sound streams. It searches the current list on each call,
    // and the callers below test its result before reading through it.
    auto streamOf = [&]() -> std::optional<AudioStream> {
        for (const AudioStream& s : streams.streams()) {
            if (s.pid == pid)
                return s;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamOf() && !streamOf()->corked; }, kWaitMs));
    EXPECT_EQ(streamOf()->appPid, pid);
    EXPECT_EQ(streamOf()->program, "mpv");
    EXPECT_TRUE(streams.sendingApplications().contains(pid));

    // Pausing the player pauses its stream: the two wires agree.
    players.send(playerOf(players, pid)->busName, MediaCommand::pause);
    // The stream and the player report over separate connections, in no fixed order, so each gets
    // its own wait. A corked stream still exists but no longer counts its application as sending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamOf() && streamOf()->corked; }, kWaitMs));
    EXPECT_FALSE(streams.sendingApplications().contains(pid));
    ASSERT_TRUE(waitFor(players, pid, [](const auto& s) { return s.status == PlaybackStatus::paused; }));
}

// Log lines reach the in-memory list through the event loop.
QStringList logSince(qsizetype before)
{
    // The argument is the size of the log taken before the action, so mid() leaves just the lines
    // added since.
    QCoreApplication::processEvents();
    return Log::shared().lines().mid(before);
}

TEST(MprisPlayers, RefusesCommandsThatNameNoPlayerOrNoPosition)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    SystemClock clock;
    MprisPlayers players(QDBusConnection::sessionBus(), clock);
    const qsizetype before = Log::shared().lines().size();
    players.send("org.mpris.MediaPlayer2.nobody", MediaCommand::playPause);
    // The player does not exist either, yet the log must complain about the number: the value is
    // judged before the player is looked up.
    players.setPosition("org.mpris.MediaPlayer2.nobody", "/1", std::nan(""));
    // Here the position is fine and the track id is at fault, since a D-Bus object path has to
    // begin with a slash and cannot contain spaces.
    players.setPosition("org.mpris.MediaPlayer2.nobody", "not a path", 3);
    players.seek("org.mpris.MediaPlayer2.nobody", INFINITY);
    const QString lines = logSince(before).join('\n');
    EXPECT_TRUE(lines.contains("Cannot send PlayPause to org.mpris.MediaPlayer2.nobody because no such player is running"))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("Cannot move org.mpris.MediaPlayer2.nobody to nan s because that is no position"))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("Cannot move org.mpris.MediaPlayer2.nobody because it names no track"));
    EXPECT_TRUE(lines.contains("Cannot move org.mpris.MediaPlayer2.nobody by inf s because that is no offset"));
}

TEST(MprisPlayers, SetsShuffleAndRereadsWhatAPlayerOnlyMarksAsChanged)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    // The process id in the name keeps test binaries that share the bus from claiming each other's
    // fake.
    const QString bus = QStringLiteral("org.mpris.MediaPlayer2.quillmerefake%1").arg(QCoreApplication::applicationPid());
    SystemClock clock;
    MprisPlayers players(QDBusConnection::sessionBus(), clock);
    Testing::FakeMprisService service(bus);
    ASSERT_TRUE(service.isRegistered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.player(bus).has_value(); }, kWaitMs));
    MediaPlayerState state = *players.player(bus);
    EXPECT_EQ(state.identity, "Fake Player");
    EXPECT_EQ(state.desktopEntry, "");
    // The fake is served from this very process, so the bus gives the test's own pid as its
    // owner's.
    EXPECT_EQ(state.pid, QCoreApplication::applicationPid());
    EXPECT_EQ(state.track.title, "Fake Song");
    EXPECT_EQ(state.status, PlaybackStatus::paused);
    EXPECT_EQ(state.shuffle, false);
    EXPECT_DOUBLE_EQ(state.position, 3);

    players.setShuffle(bus, true);
    // player(bus) is read through without a check from here on, which holds because the fake keeps
    // its name for the whole test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.player(bus)->shuffle == true; }, kWaitMs));
    // The service's own field shows that the call reached the player and that the list did not
    // merely change its copy.
    EXPECT_TRUE(service.shuffle);
    players.send(bus, MediaCommand::playPause);
    // Comparing the whole list also shows that PlayPause arrived exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls == QStringList{"PlayPause"}; }, kWaitMs));

    // Marked as changed without its value: read again.
    service.status = "Playing";
    // The first argument carries new values, the second only names of properties that changed. The
    // service's status was set beforehand so that the read this provokes finds "Playing".
    service.announce({}, {"PlaybackStatus"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.player(bus)->status == PlaybackStatus::playing; }, kWaitMs));

    // A status outside the three words is refused, and said once.
    const qsizetype before = Log::shared().lines().size();
    service.announce({{"PlaybackStatus", "Buffering"}});
    service.announce({{"PlaybackStatus", "Buffering"}});
    // Serves as a marker: the bus keeps one sender's messages in order, so once shuffle turns
    // false both "Buffering" messages have been handled.
    service.announce({{"Shuffle", false}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.player(bus)->shuffle == false; }, kWaitMs));
    // The refused word leaves the last known status in place.
    EXPECT_EQ(players.player(bus)->status, PlaybackStatus::playing);
    EXPECT_EQ(logSince(before).filter("reports an unknown status \"Buffering\"").size(), 1);

    // A second name of the same player does not make a second player.
    QSignalSpy added(&players, &MediaPlayers::playerAdded);
    ASSERT_TRUE(service.addName(bus + ".instance2"));
    // The bus tells of the new name before it passes on anything the player sends later.
    service.announce({{"Shuffle", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.player(bus)->shuffle == true; }, kWaitMs));
    // One more round trip: any read of the second name would have been answered before it.
    QSignalSpy changed(&players, &MediaPlayers::playerChanged);
    players.refreshPosition(bus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.contains(QVariantList{bus}); }, kWaitMs));
    EXPECT_TRUE(added.isEmpty());
    qsizetype fakes = 0;
    // Both names belong to one connection, so a duplicate entry would share the owner and bring
    // the sum to 2. The check after it makes sure the first name is the one that was kept.
    for (const MediaPlayerState& p : players.players())
        fakes += p.owner == state.owner;
    EXPECT_EQ(fakes, 1);
    EXPECT_TRUE(players.player(bus));
}

TEST(MprisPlayers, GoesAwaySafelyWhileItsCallsAreOut)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus";
    // Uses another stem than the fake in the test above, so the two cannot meet on the bus.
    const QString bus = QStringLiteral("org.mpris.MediaPlayer2.quillmeregone%1").arg(QCoreApplication::applicationPid());
    Testing::FakeMprisService service(bus);
    ASSERT_TRUE(service.isRegistered());
    SystemClock clock;
    // Gone with the listing out, then with the player's reads and a position read out.
    delete new MprisPlayers(QDBusConnection::sessionBus(), clock);
    auto* players = new MprisPlayers(QDBusConnection::sessionBus(), clock);
    // Other tests' players share the bus: only ours may be told anything.
    QObject::connect(players, &MediaPlayers::playerAdded, players, [players, bus](const QString& name) {
        // Without this check a stranger's player would be sent PlayPause, and the list might be
        // gone before ours was seen.
        if (name != bus)
            return;
        players->refreshPosition(name);
        players->send(name, MediaCommand::playPause);
        // The object is still emitting playerAdded, so it may not be deleted on the spot.
        // deleteLater() waits for the event loop, by which time both calls above are out.
        players->deleteLater();
    });
    // Turns null when the object is destroyed, whereas the raw pointer would dangle and could not
    // be tested.
    QPointer<MprisPlayers> watch(players);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs));

    // The answers to the calls of the dead ones land somewhere harmless; a new one works.
    MprisPlayers fresh(QDBusConnection::sessionBus(), clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.player(bus).has_value(); }, kWaitMs));
    // The command was sent by a list that no longer exists; deleting the sender does not take back
    // a message already on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls.contains("PlayPause"); }, kWaitMs));
}

TEST(MprisPlayers, WithoutABusSaysSoOnceAndListsNothing)
{
    // No socket exists at this path, so connecting fails. The connection has a name of its own,
    // which leaves the shared session bus connection alone.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("quillmere-no-bus"));
    ASSERT_FALSE(none.isConnected());
    SystemClock clock;
    const qsizetype before = Log::shared().lines().size();
    MprisPlayers players(none, clock);
    // Construction and a command both run into the missing bus, yet the log may hold the message
    // just once.
    players.send("org.mpris.MediaPlayer2.mpv", MediaCommand::play);
    EXPECT_TRUE(players.players().isEmpty());
    const QStringList lines = logSince(before);
    EXPECT_EQ(lines.filter("Cannot follow media players because there is no session bus").size(), 1)
        << lines.join('\n').toStdString();
    // Removes the named connection from Qt's table, so the name does not stay taken for the rest
    // of the process.
    QDBusConnection::disconnectFromBus(QStringLiteral("quillmere-no-bus"));
}

} // namespace
