/*
 * Drives a real mpv through the music store and checks the result from three sides: the store's
 * own values, what playerctl reports, and a photograph of the screen. Player and playerctl run on
 * a private session bus, so other players on the desktop stay out of the way. The single test is
 * one continuous story of idle, playing, paused, resumed, next track, seek and quit, and each
 * stage relies on the state the one before left. It is skipped where the X display or the tools
 * are missing.
 */
#include "Features/Music/MusicController.h"
#include "Features/Music/NowPlayingSources.h"
#include "ItemTree.h"
#include "LiveSurface.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Platform/Clock.h"
#include "Platform/MprisPlayers.h"
#include "Platform/PulseAudioStreams.h"
#include "Platform/X11WindowTitles.h"
#include "PrivateBus.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Upper bound in milliseconds for each single wait. The waits end as soon as their condition
// holds, so a large value only slows down failures.
constexpr int kWaitMs = 10000;

// The item's rectangle on the screen, in X pixels.
QRect onScreen(QQuickItem* item)
{
    // toAlignedRect rounds outwards, so partly covered edge pixels count as well: a span from 10.4
    // to 20.2 becomes 10 to 21.
    const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
    return QRectF(topLeft, QSizeF(item->width(), item->height())).toAlignedRect();
}

bool anyPixel(const QImage& shot, const QRect& rect, const std::function<bool(QRgb)>& test)
{
    // Clipping keeps pixel() within the image. A rectangle wholly outside gives an empty
    // intersection, the loops do not run and the answer is false. The loops use <= because QRect's
    // bottom() and right() are the last pixels inside.
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(shot.pixel(x, y)))
                return true;
    return false;
}

// Members are destroyed in reverse order, so the player goes before the folder with its files and
// before the bus it talks on.
class NowPlayingX11Test : public ::testing::Test {
protected:
    // A missing display or tool skips the test, while a broken bus, folder or tone file fails it.
    // Either way the test body does not run, but TearDown still does.
    void SetUp() override
    {
        // DISPLAY alone is not enough: Qt may run on another platform plugin, and then its windows
        // would not appear in a photograph of the X root window.
        if (qgetenv("DISPLAY").isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display";
        if (!Testing::mpvWithMprisInstalled())
            GTEST_SKIP() << "needs mpv and mpv-mpris (scripts/bootstrap installs them)";
        if (QStandardPaths::findExecutable("playerctl").isEmpty())
            GTEST_SKIP() << "needs playerctl (scripts/bootstrap installs it)";
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(dir.isValid());
        // The two files differ in title and artist, so a change of track can be told from stale
        // data. The 60 is the length the store is later expected to report.
        ASSERT_TRUE(Testing::writeTone(dir.filePath("first.wav"), "First Tone", "Test Artist", "Test Album", 60));
        ASSERT_TRUE(Testing::writeTone(dir.filePath("second.wav"), "Second Tone", "Other Artist", "Test Album", 60));
    }

    void TearDown() override
    {
        // After a skip or an early failure the player may never have started, so there is nothing
        // to stop. Otherwise it is killed and waited for, so that the QProcess is not destroyed
        // while still running.
        if (mpv.state() != QProcess::NotRunning) {
            mpv.kill();
            mpv.waitForFinished(kWaitMs);
        }
    }

    QProcessEnvironment onOurBus() const
    {
        // Starts from the full environment, so PATH and the audio settings carry over, and
        // replaces only the bus address. mpv and playerctl both use it and so meet on the same
        // bus.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        return env;
    }

    void startMpv()
    {
        mpv.setProcessEnvironment(onOurBus());
        // Both files form one playlist, which is what lets next move to the second. Audio falls
        // back to the null output when PulseAudio cannot be used.
        mpv.start("mpv",
                  {"--no-video", "--no-terminal", "--idle=no", "--ao=pulse,null", dir.filePath("first.wav"),
                   dir.filePath("second.wav")});
        // This only proves that the process runs. The player may appear on the bus later, so
        // callers must still wait for the store to show it.
        ASSERT_TRUE(mpv.waitForStarted(kWaitMs));
    }

    // What a person would ask playerctl about our player.
    QString playerctl(const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(onOurBus());
        p.start("playerctl", QStringList{"--player=mpv"} + args);
        // Blocks until playerctl ends. A failure or timeout usually leaves the output empty, which
        // matches none of the expected answers, so a polling caller simply tries again.
        p.waitForFinished(kWaitMs);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    Testing::PrivateBus bus;
    QTemporaryDir dir;
    QProcess mpv;
};

} // namespace

TEST_F(NowPlayingX11Test, ShowsARealPlayerSendsItCommandsAndLightsTheClosedBand)
{
    // Each object is built from those above it, and the manager comes last. Destruction runs the
    // other way, so keep this order when adding one.
    Platform::SystemClock clock;
    Platform::MprisPlayers players(bus.connection(), clock);
    Platform::PulseAudioStreams streams(clock);
    Platform::X11WindowTitles titles;
    SystemNowPlayingSources sources(players, &streams, &titles, QCoreApplication::applicationPid());
    MusicController music(clock, MusicController::Wires{&sources, &players});
    LiveSurface surface(&music);
    auto manager = std::make_unique<NotchManager>(surface.collaborators());
    manager->start();
    // The manager may build its notches again as the screens settle: ask for the current one.
    const auto notch = [&]() -> NotchController* {
        const auto controllers = manager->controllers();
        return controllers.isEmpty() ? nullptr : controllers.first();
    };
    // Gives an empty string while there is no notch, so a wait keeps polling through a rebuild.
    const auto closedShows = [&] { return notch() ? notch()->state().property("closed").toString() : QString(); };
    // Fixes the idle state before the player starts, so the later music state must come from mpv.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closedShows() == "idle"; }, kWaitMs)) << closedShows().toStdString();

    startMpv();
    // Title and playing state are awaited together, since one may arrive before the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return music.title() == "First Tone" && music.isPlaying(); }, kWaitMs))
        << "shown: " << music.title().toStdString();
    EXPECT_EQ(music.artist(), "Test Artist");
    EXPECT_EQ(music.album(), "Test Album");
    EXPECT_EQ(music.sourceName(), "mpv");
    EXPECT_NEAR(music.duration(), 60, 0.5);
    EXPECT_TRUE(music.canSeek());
    EXPECT_EQ(playerctl({"status"}), "Playing");

    // The closed band shows the music tile: the artwork tile in the left ear, the level
    // bars in the right one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closedShows() == "music"; }, kWaitMs)) << closedShows().toStdString();
    // Looks the item up again on every call and treats a hidden or zero-width one as absent, so
    // the photograph is not taken before the band is laid out.
    const auto item = [&](const QString& name) -> QQuickItem* {
        QQuickItem* found = notch() ? Testing::findItem(notch()->rootView(), name) : nullptr;
        return found && found->isVisible() && found->width() > 0 ? found : nullptr;
    };
    const QString shotFile = Testing::shotPath(QStringLiteral("music"), QStringLiteral("closed-band-mpv"));
    // Each attempt overwrites the same file, so a failure leaves the last photograph behind for
    // the message below.
    const bool seen = QTest::qWaitFor(
        [&] {
            QQuickItem* art = item(QStringLiteral("artwork"));
            QQuickItem* bars = item(QStringLiteral("equalizer"));
            if (!art || !bars)
                return false;
            // The compositor shows a frame a moment after Qt drew it: photograph until it is there.
            QProcess::execute("import", {"-window", "root", shotFile});
            const QImage shot(shotFile);
            const QRect tile = onScreen(art);
            // Brightness runs from 0 to 255. One pixel above 80 is enough for the bars and one
            // above 12 for the tile, so dark artwork passes while plain black does not.
            const QRect barArea = onScreen(bars);
            // The bars are light on the black band; the tile is drawn, not left black.
            return !shot.isNull() && tile.left() < barArea.left()
                && anyPixel(shot, barArea, [](QRgb c) { return qGray(c) > 80; })
                && anyPixel(shot, tile, [](QRgb c) { return qGray(c) > 12; });
        },
        kWaitMs);
    EXPECT_TRUE(seen) << "see " << shotFile.toStdString();

    // Play/pause, next and seek from the store reach the player.
    music.playPause();
    // No event loop runs in between: the store must flip its own state at once, before the player
    // has confirmed anything.
    EXPECT_FALSE(music.isPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Paused"; }, kWaitMs));
    {
        // The read after the command and a regular one: the player's own state agrees.
        QSignalSpy polled(&music, &MusicController::polled);
        ASSERT_TRUE(QTest::qWaitFor([&] { return polled.size() >= 2; }, kWaitMs));
        EXPECT_FALSE(music.isPlaying());
    }
    music.playPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Playing"; }, kWaitMs));

    music.next();
    // The player is asked first and the store second, so a failure shows whether the command or
    // the reading back went wrong.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerctl({"metadata", "title"}) == "Second Tone"; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return music.title() == "Second Tone"; }, kWaitMs));
    EXPECT_EQ(music.artist(), "Other Artist");

    // Playback goes on while the test polls, so the position is checked as a range: 30 up to 33
    // from playerctl, and more than 29 but less than 33 from the store.
    music.seek(30.7);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool ok = false;
            const double at = playerctl({"position"}).toDouble(&ok);
            return ok && at >= 30 && at < 33;
        },
        kWaitMs))
        << playerctl({"position"}).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(music.position() - 31) < 2; }, kWaitMs));

    // The player quits: the display clears and the band goes back to idle.
    mpv.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !music.source(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedShows() == "idle"; }, kWaitMs)) << closedShows().toStdString();
}
