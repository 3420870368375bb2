/*
 * Compares two platform classes with the running Qt application. The screen list has to agree with
 * what Qt itself reports, and the X11 pointer monitor has to refuse to start where the platform
 * plugin is not xcb.
 */
#include "Platform/Log.h"
#include "Platform/Screens.h"
#include "Platform/X11EventMonitor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

TEST(QtScreens, PrimaryFirstAndNoCutout)
{
    Platform::QtScreens screens;
    const QList<Platform::ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), QGuiApplication::screens().size());
    EXPECT_EQ(list.first().screen, QGuiApplication::primaryScreen());
    for (const Platform::ScreenInfo& s : list) {
        EXPECT_EQ(s.frame, s.screen->geometry());
        EXPECT_EQ(s.topInset, 0); // Linux reports no camera cut-out
        EXPECT_EQ(s.number, 0u);
    }
}

TEST(X11EventMonitor, StaysOffWithoutX11AndSaysSoOnce)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs where there is no X11";
    Log log{nullptr};
    Platform::X11EventMonitor monitor;
    const auto mentions = [&log] {
        return log.lines().filter(QStringLiteral("Cannot watch the pointer outside our windows")).size();
    };
    const qsizetype before = mentions();
    // Both starts have to fail, but only the first may log: the count after the two calls is
    // `before` + 1, not + 2.
    EXPECT_FALSE(monitor.start());
    EXPECT_FALSE(monitor.start());
    EXPECT_FALSE(monitor.isRunning());
    QCoreApplication::processEvents(); // the log's list is updated on the GUI thread
    EXPECT_EQ(mentions(), before + 1);
}

} // namespace
