// The built program and a real player on a session bus of the test's own: the music page
// shows what mpv plays, and its play/pause button, pressed the way an assistive tool presses
// it (through the accessibility bus), pauses the player.
#include "AccessibleSession.h"
#include "AppRun.h"
#include "ChildProcess.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

using Testing::Atspi;
using Testing::AtspiRef;
using Testing::Child;

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, kWaitMs))
        return QStringLiteral("<no answer>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Near-white pixels in the top band of the screen, where the open notch shows the page's
// title, timeline and buttons.
int whiteAtTop(const QImage& shot)
{
    int n = 0;
    for (int y = 0; y < qMin(shot.height(), 400); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += qGray(shot.pixel(x, y)) > 220 ? 1 : 0;
    return n;
}

class MusicEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!Testing::mpvWithMprisInstalled())
            GTEST_SKIP() << "needs mpv and mpv-mpris (scripts/bootstrap installs them)";
        if (QStandardPaths::findExecutable("playerctl").isEmpty())
            GTEST_SKIP() << "needs playerctl (scripts/bootstrap installs it)";
    }
};

} // namespace

TEST_F(MusicEndToEnd, ThePagesPlayPauseButtonPausesARealPlayer)
{
    Testing::AppHome home;
    QProcessEnvironment base = home.environment();
    // No test reaches the internet: artwork and lyrics lookups go to a closed local port.
    base.insert("QUILLMERE_WEB_BASE", "http://127.0.0.1:9");
    Testing::AccessibleSession session;
    QString why = session.startBus(base, "music-e2e", kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QProcessEnvironment env = session.env();
    Atspi& atspi = session.atspi();

    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Child& app = session.app();
    // The player comes once the application has found nothing and gone quiet.
    QTest::qWait(2000);
    QTemporaryDir dir;
    ASSERT_TRUE(Testing::writeTone(dir.filePath("tone.wav"), "Page Tone", "Test Artist", "Test Album", 120));
    Child mpv;
    mpv.start("mpv", {"--no-video", "--no-terminal", "--idle=no", "--ao=pulse,null", dir.filePath("tone.wav")}, env);
    const auto status = [&] { return run("playerctl", {"--player=mpv", "status"}, env); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "Playing"; }, kWaitMs)) << status().toStdString();
    const QStringList openMusic = {"call",
                                   "--session",
                                   "--dest",
                                   "org.quillmere.Quillmere",
                                   "--object-path",
                                   "/org/quillmere/Quillmere",
                                   "--method",
                                   "org.quillmere.Quillmere.OpenURL",
                                   "quillmere://open?page=music"};
    const AtspiRef* quillmere = &session.self();

    // The page shows the player's track; while it plays, the middle button is "Pause".
    std::optional<AtspiRef> pause;
    ASSERT_EQ(run("gdbus", openMusic, env), "()");
    const bool found = QTest::qWaitFor(
        [&] {
            return atspi.find(*quillmere, "Page Tone").has_value()
                && (pause = atspi.find(*quillmere, "Pause")).has_value();
        },
        kStartMs);
    ASSERT_TRUE(found) << atspi.dump(*quillmere).toStdString() << app.output().constData();
    // The page opens with an animation: photograph until the title and timeline are sharp.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return whiteAtTop(Testing::shootScreen(QStringLiteral(QUILLMERE_SHOTS_DIR), "music-page-mpv-playing"))
                > 300;
        },
        kWaitMs))
        << "see music-page-mpv-playing.png";

    ASSERT_TRUE(atspi.press(*pause));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == "Paused"; }, kWaitMs)) << status().toStdString();
    // The button turns into "Play", and pressing it plays again.
    std::optional<AtspiRef> play;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (play = atspi.find(*quillmere, "Play")).has_value(); }, kWaitMs))
        << atspi.dump(*quillmere).toStdString();
    Testing::shootScreen(QStringLiteral(QUILLMERE_SHOTS_DIR), "music-page-mpv-paused");
    ASSERT_TRUE(atspi.press(*play));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == "Playing"; }, kWaitMs)) << status().toStdString();
    EXPECT_TRUE(app.running()) << app.output().constData();
}
