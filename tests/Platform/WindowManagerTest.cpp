/*
 * Checks the two window managers the program can be given when no real session is at hand. The X11
 * one is pointed at a display that does not answer and has to refuse each request while logging
 * the reason a single time. The fake one is filled with three overlapping windows and taken
 * through lookup, minimising, activating and moving, so that tests built on it can rely on its
 * answers. State carries on from step to step in the second test, so the order of its checks
 * matters.
 */
#include "App/Log.h"
#include "FakeWindowManager.h"
#include "Platform/WindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>

namespace {

using Platform::ManagedWindow;
using Platform::WindowType;
using Testing::FakeWindowManager;

TEST(X11WindowManager, WithoutAnXServerRefusesEverythingAndSaysSoOnce)
{
    const QByteArray display = qgetenv("DISPLAY");
    // Changed before the window manager is made, so that it never sees the real display; the guard
    // below puts the old value back however the test ends.
    qputenv("DISPLAY", ":9999");
    const auto restore = qScopeGuard([&] { qputenv("DISPLAY", display); });
    Platform::X11WindowManager x11;
    const QString said = QStringLiteral("Cannot read or move other programs' windows because no X server answers");
    const auto timesSaid = [&] {
        QCoreApplication::processEvents(); // the log's list fills on the next turn of the loop
        const QStringList lines = Log::shared().lines();
        // Only the end of a line is compared, so whatever the log puts in front of the message
        // does not matter.
        return std::count_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.endsWith(said); });
    };
    // The log is shared by the whole process and may hold the message already, so only the
    // increase is checked.
    const auto before = timesSaid();

    EXPECT_FALSE(x11.isTrusted());
    EXPECT_TRUE(x11.windows().isEmpty());
    EXPECT_EQ(x11.windowAt(QPoint(10, 10)), std::nullopt);
    EXPECT_EQ(x11.window(42), std::nullopt);
    EXPECT_EQ(x11.frame(42), std::nullopt);
    EXPECT_EQ(x11.workArea(), std::nullopt);
    EXPECT_FALSE(x11.setFrame(42, QRect(0, 0, 100, 100)));
    EXPECT_FALSE(x11.activate(42));
    EXPECT_FALSE(x11.minimize(42));
    // With no work area to go by, the screen is given back whole.
    EXPECT_EQ(x11.visibleFrame(QRect(0, 0, 800, 600)), QRect(0, 0, 800, 600));

    EXPECT_EQ(timesSaid() - before, 1);
}

// The fake stands in for the window manager in the tables of snapping and presets: its
// answers must follow the same rules as the real one's.
TEST(FakeWindowManager, FollowsTheRulesOfTheRealOne)
{
    FakeWindowManager wm;
    // Windows are added from the bottom up. The dock covers the editor from y 560 to 599, and ours
    // covers it from x 300 to 499 and y 0 to 99, so the points tried below lie in two windows at
    // once.
    ManagedWindow editor = FakeWindowManager::shown(1, 100, "Editor", {0, 0, 800, 600});
    ManagedWindow dock = FakeWindowManager::shown(2, 101, "Dock", {0, 560, 1920, 40});
    dock.type = WindowType::Dock;
    ManagedWindow ours = FakeWindowManager::shown(3, wm.ownPid, "Notch", {300, 0, 200, 100});
    wm.add(editor);
    wm.add(dock);
    wm.add(ours);

    // Front to back, the top first.
    QList<Platform::WindowId> order;
    for (const ManagedWindow& w : wm.windows())
        order << w.id;
    EXPECT_EQ(order, (QList<Platform::WindowId>{3, 2, 1}));
    EXPECT_TRUE(wm.window(3)->ours);
    EXPECT_FALSE(wm.window(1)->ours);

    EXPECT_EQ(wm.windowAt({100, 100})->id, 1u);
    EXPECT_EQ(wm.windowAt({350, 50}), std::nullopt) << "our own window hides what is below it";
    EXPECT_EQ(wm.windowAt({100, 580}), std::nullopt) << "a dock is nobody's window to move";
    EXPECT_EQ(wm.windowAt({1000, 700}), std::nullopt) << "the desktop";

    EXPECT_TRUE(wm.minimize(1));
    EXPECT_TRUE(wm.window(1)->minimized);
    EXPECT_EQ(wm.windowAt({100, 100}), std::nullopt) << "a minimised window is not under the pointer";
    EXPECT_TRUE(wm.activate(1));
    EXPECT_FALSE(wm.window(1)->minimized);
    EXPECT_EQ(wm.windows().first().id, 1u);

    EXPECT_TRUE(wm.setFrame(1, {10, 20, 300, 200}));
    EXPECT_EQ(wm.frame(1), QRect(10, 20, 300, 200));
    EXPECT_TRUE(wm.hasFrame(1, {11, 19, 299, 202})) << "a pixel off on every edge still counts";
    // A height of 203 puts the bottom edge at 222 against 219, more than the one pixel allowed.
    EXPECT_FALSE(wm.hasFrame(1, {10, 20, 300, 203}));
    EXPECT_FALSE(wm.hasFrame(99, {10, 20, 300, 200}));
    // From here on a move is accepted but not carried out, so setFrame() returning true says only
    // that the request was made; hasFrame() tells whether it worked.
    wm.ignoresMoves = true;
    EXPECT_TRUE(wm.setFrame(1, {50, 50, 300, 200}));
    EXPECT_FALSE(wm.hasFrame(1, {50, 50, 300, 200})) << "asked, but left where it was";
    EXPECT_FALSE(wm.setFrame(99, {0, 0, 10, 10}));
    // The ignored move is recorded too, but not the one for the unknown window 99.
    EXPECT_EQ(wm.moves, (QList<FakeWindowManager::Move>{{1, {10, 20, 300, 200}}, {1, {50, 50, 300, 200}}}));
    EXPECT_EQ(wm.activations, QList<Platform::WindowId>{1});
    EXPECT_EQ(wm.minimizations, QList<Platform::WindowId>{1});

    wm.setWorkArea(QRect(0, 30, 1920, 1050));
    EXPECT_EQ(wm.visibleFrame({0, 0, 1920, 1080}), QRect(0, 30, 1920, 1050));

    // The three windows are still there; without trust they are just no longer shown or acted on.
    wm.setTrusted(false);
    EXPECT_TRUE(wm.windows().isEmpty());
    EXPECT_FALSE(wm.activate(1));
}

} // namespace
