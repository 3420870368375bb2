// The whole permission round trip on a real X display: the hook blocks on the running app,
// the notch opens on the prompt, a click on Allow answers the hook.

#include "AppRun.h"
#include "AppSession.h"
#include "NotchCore/PermissionDecision.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int kStartMs = 30000;
constexpr int kShowMs = 60000;
constexpr int kAnswerMs = 10000;

using Testing::Child;

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

/// A throwaway home with the agent port preference set.
struct Home : Testing::AppHome {
    int port = freePort();

    bool writePort() const
    {
        return Testing::writeFile(path() + "/.config/quillmere/defaults.json",
                                  QByteArray("{\"agentPort\": ") + QByteArray::number(port) + "}");
    }
};

const QByteArray kRequest =
    R"({"hook_event_name":"PermissionRequest","session_id":"s1","tool_name":"Bash","tool_input":{"command":"ls"}})";

void startHook(Testing::Child& hook, const Home& home)
{
    hook.start(QStringLiteral(QUILLMERE_HOOK_PATH), {"permission"}, home.environment());
    ASSERT_TRUE(hook.process().waitForStarted(5000));
    hook.process().write(kRequest);
    hook.process().closeWriteChannel();
}

QImage shoot(const QString& name)
{
    return Testing::shootScreen(QStringLiteral(QUILLMERE_SHOTS_DIR), name);
}

/// The centre of the Allow button's green disc in the top part of the screen, if shown.
std::optional<QPoint> allowButton(const QImage& shot)
{
    long long sumX = 0, sumY = 0, count = 0;
    const int bottom = qMin(shot.height(), 500);
    for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qGreen(c) > 170 && qRed(c) < 60 && qBlue(c) < 120) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    // A 56 px disc covers about 2400 px; far fewer is a glyph or a stray pixel.
    if (count < 1000)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

/// Black pixels down the top of the screen's centre column: how much notch there is.
int notchRows(const QImage& shot)
{
    const int x = shot.width() / 2;
    int rows = 0;
    for (int y = 0; y < qMin(shot.height(), 500); ++y) {
        const QRgb c = shot.pixel(x, y);
        if (qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16)
            ++rows;
    }
    return rows;
}

class AgentsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
    }
};

TEST_F(AgentsEndToEnd, AllowInTheNotchAnswersTheHeldHook)
{
    Home home;
    ASSERT_TRUE(home.root.isValid());
    ASSERT_NE(home.port, 0);
    ASSERT_TRUE(home.writePort());

    Testing::AppSession session;
    const QString why = session.start(home.environment(), QStringLiteral(QUILLMERE_APP_PATH), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Child& app = session.app();
    const QImage closed = shoot("1-ready");
    ASSERT_FALSE(closed.isNull());
    EXPECT_FALSE(allowButton(closed));

    Testing::Child hook;
    ASSERT_NO_FATAL_FAILURE(startHook(hook, home));

    // Wait for the button to hold still in two shots in a row, so the click does not land
    // on a panel still growing.
    std::optional<QPoint> allow;
    QImage shown;
    const bool opened = QTest::qWaitFor(
        [&] {
            shown = shoot("2-prompt");
            const std::optional<QPoint> found = allowButton(shown);
            const bool still = found && allow && (*found - *allow).manhattanLength() <= 2;
            allow = found;
            return still;
        },
        kShowMs);
    ASSERT_TRUE(opened) << "the prompt never showed\n" << app.output().constData();
    EXPECT_GT(notchRows(shown), notchRows(closed) + 100);
    EXPECT_TRUE(hook.running()) << "the hook returned before an answer: " << hook.output().constData();

    ASSERT_TRUE(Testing::xdotool({"mousemove", QString::number(allow->x()), QString::number(allow->y())}));
    ASSERT_TRUE(Testing::xdotool({"click", "1"}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !hook.running(); }, kAnswerMs)) << "the click did not answer the hook";
    shoot("3-answered");
    EXPECT_EQ(hook.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hook.process().exitCode(), 0);
    hook.output() += hook.process().readAllStandardOutput();
    EXPECT_EQ(hook.output().toStdString(),
              NotchCore::claudeHookOutput(NotchCore::PermissionDecision::allow, "PermissionRequest"));
    EXPECT_TRUE(app.running()) << app.output().constData();
}

TEST_F(AgentsEndToEnd, HookWithoutTheAppPrintsNothingAndReturnsAtOnce)
{
    for (const bool staleToken : {false, true}) {
        SCOPED_TRACE(staleToken ? "token left from an earlier run" : "no token");
        Home home;
        ASSERT_TRUE(home.writePort());
        if (staleToken) {
            ASSERT_TRUE(Testing::writeFile(home.path() + "/.quillmere/token", "0123456789abcdef\n"));
        }

        QElapsedTimer clock;
        clock.start();
        Testing::Child hook;
        ASSERT_NO_FATAL_FAILURE(startHook(hook, home));
        ASSERT_TRUE(hook.process().waitForFinished(1000));
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(hook.process().exitCode(), 0);
        EXPECT_TRUE((hook.output() + hook.process().readAllStandardOutput()).isEmpty());
    }
}

} // namespace
