/*
 * Drives the X11 event monitor with real input made by the xdotool program and checks the signals
 * that come out. Each test starts a monitor, attaches spies, runs a command and then waits up to
 * five seconds for the signal, since events arrive through the event loop some time after the
 * command has ended. The input goes to the whole session, so other pointer or key activity during
 * a run can disturb the results. Without the xcb platform the tests are skipped.
 */
#include "NotchCore/SearchHotkey.h"
#include "Platform/X11EventMonitor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Blocks until the command ends. False covers a non-zero exit code as well as a program that could
// not be started, because execute() then returns a negative number.
bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

TEST(X11EventMonitor, ReportsPointerButtonsAndWheelOfTheWholeSession)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    Platform::X11EventMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy moved(&monitor, &Platform::EventMonitor::pointerMoved);
    QSignalSpy down(&monitor, &Platform::EventMonitor::leftMouseDown);
    QSignalSpy up(&monitor, &Platform::EventMonitor::leftMouseUp);
    QSignalSpy wheel(&monitor, &Platform::EventMonitor::scrolled);

    // A warp makes no raw motion; a relative move (as from a device) does.
    ASSERT_TRUE(xdotool({"mousemove", "100", "100"}));
    ASSERT_TRUE(xdotool({"mousemove_relative", "50", "40"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moved.isEmpty(); }, 5000));
    // 100 + 50 and 100 + 40. The last report is taken, so an extra one for the warp would do no
    // harm.
    EXPECT_EQ(moved.last().at(0).toPoint(), QPoint(150, 140));
    EXPECT_FALSE(moved.last().at(1).toBool());

    // Positions are where the pointer is when the event is read, so read each step.
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !down.isEmpty(); }, 5000));
    EXPECT_EQ(down.first().at(0).toPoint(), QPoint(150, 140));
    // Emptied so that the wait below ends on the drag and not on a motion recorded earlier.
    moved.clear();
    ASSERT_TRUE(xdotool({"mousemove_relative", "5", "5"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moved.isEmpty(); }, 5000));
    EXPECT_EQ(moved.last().at(0).toPoint(), QPoint(155, 145));
    EXPECT_TRUE(moved.last().at(1).toBool()); // dragging with the left button held
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !up.isEmpty(); }, 5000));
    EXPECT_EQ(down.size(), 1);
    EXPECT_EQ(up.first().at(0).toPoint(), QPoint(155, 145));

    // Button 5 is one wheel step down in X11; it is reported as 0 sideways and -1 vertically.
    ASSERT_TRUE(xdotool({"click", "5"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wheel.isEmpty(); }, 5000));
    EXPECT_EQ(wheel.first().at(1).toInt(), 0);
    EXPECT_EQ(wheel.first().at(2).toInt(), -1);

    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
}

TEST(X11EventMonitor, ReportsModifierKeysWithTheirHeldFlagsAndOtherKeys)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    using NotchCore::SearchHotkey;
    Platform::X11EventMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy modifiers(&monitor, &Platform::EventMonitor::modifierChanged);
    QSignalSpy others(&monitor, &Platform::EventMonitor::otherKeyPressed);

    ASSERT_TRUE(xdotool({"keydown", "Shift_L", "keydown", "Control_L", "keyup", "Control_L", "keyup", "Shift_L"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modifiers.size() >= 4; }, 5000));
    // Each row is the key that changed and the flags held after the change. Releasing Control
    // while Shift is down leaves the Shift flag; releasing Shift last leaves 0.
    const QList<QPair<int, quint32>> expected = {
        {SearchHotkey::kLeftShift, SearchHotkey::kShiftFlag},
        {SearchHotkey::kLeftControl, SearchHotkey::kShiftFlag | SearchHotkey::kControlFlag},
        {SearchHotkey::kLeftControl, SearchHotkey::kShiftFlag},
        {SearchHotkey::kLeftShift, 0},
    };
    // The wait above ensures at least four entries, so these indexes exist.
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(modifiers[i].at(0).toInt(), expected[i].first) << i;
        EXPECT_EQ(modifiers[i].at(1).toUInt(), expected[i].second) << i;
    }
    // The server's own times, in seconds, in order.
    EXPECT_LE(modifiers[0].at(2).toDouble(), modifiers[3].at(2).toDouble());
    EXPECT_TRUE(others.isEmpty());

    ASSERT_TRUE(xdotool({"key", "x"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !others.isEmpty(); }, 5000));
    // A plain key goes to the other signal alone. This also confirms that the sequence above gave
    // exactly four modifier reports.
    EXPECT_EQ(modifiers.size(), 4);

    // The right Control is told apart (xdotool may press the left one beside it).
    modifiers.clear();
    ASSERT_TRUE(xdotool({"key", "Control_R"}));
    // Flags of 0 mean that every modifier is up again, so the last entry is the final release and
    // can be checked for its key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modifiers.isEmpty() && modifiers.last().at(1).toUInt() == 0; }, 5000));
    EXPECT_EQ(modifiers.last().at(0).toInt(), SearchHotkey::kRightControl);
}

} // namespace
