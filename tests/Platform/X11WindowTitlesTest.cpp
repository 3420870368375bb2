/*
 * Checks the X11 window list against a real xmessage process. The first test finds the window by
 * an instance name of its own, compares title, class and process, changes the title from outside
 * with xprop, then kills the program and waits for its window to leave the list. The second points
 * DISPLAY at another display number and expects an empty list.
 */
#include "Platform/X11WindowTitles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

using namespace Platform;

namespace {

constexpr int kWaitMs = 10000;

TEST(X11WindowTitles, ReadsAnotherProgramsWindowTitleClassAndProcess)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the test runner starts Xvfb)";
    X11WindowTitles titles;
    // The process id makes the name differ between runs, so an xmessage started by another run is
    // not matched.
    const QString instance = QStringLiteral("qmtitles%1").arg(QCoreApplication::applicationPid());
    QProcess xmessage;
    xmessage.start("xmessage", {"-name", instance, "-title", "Song Title - Some Artist", "hello"});
    ASSERT_TRUE(xmessage.waitForStarted(5000));
    const qint64 pid = xmessage.processId();

    // Asks for the list anew on each call, so the waits below see a changed title or a vanished
    // window.
    auto find = [&]() -> std::optional<TopWindow> {
        for (const TopWindow& w : titles.windows()) {
            if (w.instance == instance)
                return w;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return find().has_value(); }, kWaitMs)) << "the window never showed";
    TopWindow window = *find();
    // An Xt program sets neither _NET_WM_NAME nor _NET_WM_PID: WM_NAME and the server's
    // own record of the client answer.
    EXPECT_EQ(window.title, "Song Title - Some Artist");
    EXPECT_EQ(window.className, "Xmessage");
    EXPECT_EQ(window.pid, pid);
    EXPECT_EQ(WindowTitles::mainTitle(titles.windows(), {pid}), "Song Title - Some Artist");

    // A UTF-8 title in _NET_WM_NAME wins over WM_NAME.
    const QString utf8 = QStringLiteral("Café – Ünïcode ♪");
    ASSERT_EQ(QProcess::execute("xprop", {"-id", QString::number(window.id), "-f", "_NET_WM_NAME", "8u", "-set",
                                          "_NET_WM_NAME", utf8}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find() && find()->title == utf8; }, kWaitMs)) << find()->title.toStdString();

    xmessage.kill();
    xmessage.waitForFinished(5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find(); }, kWaitMs));
}

TEST(X11WindowTitles, WithoutAnXServerListsNothing)
{
    // DISPLAY belongs to the whole process, so it is put back for later tests. If it was unset it
    // comes back empty, which the other test's skip check treats alike.
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9999");
    X11WindowTitles titles;
    EXPECT_TRUE(titles.windows().isEmpty());
    qputenv("DISPLAY", saved);
}

} // namespace
