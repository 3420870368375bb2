// The level display against the real sound server: the program runs on the test's X display
// and PulseAudio (a null sink); pactl changes the default sink's volume as another program
// would, and the notch shows the level.

#include "AppRun.h"
#include "AppSession.h"
#include "ItemTree.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

bool pactl(const QStringList& args)
{
    QProcess p;
    p.start("pactl", args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// White pixels in the strip at the top of the screen: the level bar's fill (an idle pill is
// black).
int whiteAtTop(const QImage& shot)
{
    int n = 0;
    for (int y = 0; y < std::min(shot.height(), 60); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            n += qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235 ? 1 : 0;
        }
    return n;
}

TEST(LevelToastApp, AVolumeChangeOfTheDefaultSinkShowsItsLevelInTheNotch)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    if (!pactl({"info"}))
        GTEST_SKIP() << "no PulseAudio server";
    const QString server =
        Testing::runText("pactl", {"info"}).section("Server String:", 1).section('\n', 0, 0).trimmed();
    ASSERT_TRUE(pactl({"set-sink-mute", "@DEFAULT_SINK@", "0"}));
    ASSERT_TRUE(pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"}));

    Testing::AppHome home;
    Testing::AppSession session;
    QString why = session.startBus(home.environment(), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // The program's home is a throwaway one: it is told where the sound server listens.
    session.env().insert("PULSE_SERVER", server);
    why = session.startApp(QStringLiteral(QUILLMERE_BINARY), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Child& app = session.app();
    const QString shots = Testing::shotPath("alerts", "x").section('/', 0, -2);

    // Idle first: the closed pill, no white at the top, across two shots.
    QImage last;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = Testing::shootScreen(shots, "level-before");
            const bool still = !shot.isNull() && shot == last && whiteAtTop(shot) == 0;
            last = shot;
            return still;
        },
        kWaitMs))
        << "the notch never settled";

    // The program follows the sink from when its connection is up, which no window shows:
    // the volume goes between 20 % and 21 % until the notch shows a level.
    int low = 0;
    int step = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!pactl({"set-sink-volume", "@DEFAULT_SINK@", step++ % 2 ? "21%" : "20%"}))
                return false;
            low = whiteAtTop(Testing::shootScreen(shots, "level-volume-20"));
            return low > 20;
        },
        kWaitMs))
        << "no level in the notch\n"
        << app.output().constData();

    // A louder level fills more of the bar.
    ASSERT_TRUE(pactl({"set-sink-volume", "@DEFAULT_SINK@", "90%"}));
    int high = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            high = whiteAtTop(Testing::shootScreen(shots, "level-volume-90"));
            return high > low * 2;
        },
        kWaitMs))
        << "fill at 20 %: " << low << " px, at 90 %: " << high << " px";
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
