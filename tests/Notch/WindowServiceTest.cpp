#include "Features/Windows/WindowService.h"
#include "FakeClock.h"
#include "FakeWindowManager.h"
#include "LogCount.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>

namespace {

using Testing::FakeWindowManager;

class WindowServiceTest : public ::testing::Test {
protected:
    WindowServiceTest()
    {
        wm.add(FakeWindowManager::shown(7, 100, "Notes", {100, 100, 400, 300}));
        wm.add(FakeWindowManager::shown(9, wm.ownPid, "Notch", {0, 0, 200, 40}));
    }

    /// Moves window `id` and returns what the service reported, once it reported.
    std::optional<bool> move(Platform::WindowId id, QRect frame)
    {
        std::optional<bool> result;
        service.moveAndRaise(id, frame, [&result](bool moved) {
            EXPECT_FALSE(result.has_value()) << "reported twice";
            result = moved;
        });
        for (int i = 0; i < 40 && !result; ++i)
            clock.advance(WindowService::kMovePoll);
        return result;
    }

    Testing::FakeClock clock;
    FakeWindowManager wm;
    WindowService service{wm, clock};
};

TEST_F(WindowServiceTest, FindsOtherWindowsButNeverOurs)
{
    ASSERT_TRUE(service.windowAt({150, 120}));
    EXPECT_EQ(service.windowAt({150, 120})->id, 7u);
    EXPECT_EQ(service.windowAt({150, 20}), std::nullopt); // our notch lies over the window
    EXPECT_EQ(service.windowAt({900, 900}), std::nullopt); // the desktop
    EXPECT_EQ(service.frame(7), QRect(100, 100, 400, 300));
    EXPECT_EQ(service.frame(55), std::nullopt);
}

TEST_F(WindowServiceTest, ALandedMoveRaisesAndReportsSuccess)
{
    const QRect target(8, 8, 952, 1064);
    EXPECT_EQ(move(7, target), true);
    EXPECT_EQ(wm.moves, (QList<FakeWindowManager::Move>{{7, target}}));
    EXPECT_EQ(wm.activations, QList<Platform::WindowId>{7});
    EXPECT_EQ(service.frame(7), target);
}

TEST_F(WindowServiceTest, RefusedOrIgnoredMovesReportFailure)
{
    // Gone before the move: the request cannot be made.
    EXPECT_EQ(move(55, {0, 0, 10, 10}), false);

    // The window manager takes the request and leaves the window where it was: only after
    // the wait does the service give up.
    wm.ignoresMoves = true;
    std::optional<bool> result;
    service.moveAndRaise(7, {8, 8, 952, 1064}, [&result](bool moved) { result = moved; });
    clock.advance(WindowService::kMoveTimeout / 2);
    EXPECT_FALSE(result.has_value());
    clock.advance(WindowService::kMoveTimeout);
    EXPECT_EQ(result, false);

    // Not trusted: nothing is found and nothing moves.
    wm.setTrusted(false);
    service.refreshTrust();
    EXPECT_FALSE(service.trusted());
    EXPECT_EQ(service.windowAt({150, 120}), std::nullopt);
    EXPECT_EQ(move(7, {8, 8, 952, 1064}), false);
}

TEST_F(WindowServiceTest, AMoveThatLandsLateStillCounts)
{
    wm.ignoresMoves = true;
    std::optional<bool> result;
    const QRect target(8, 8, 952, 1064);
    service.moveAndRaise(7, target, [&result](bool moved) { result = moved; });
    clock.advance(WindowService::kMovePoll * 3);
    EXPECT_FALSE(result.has_value());
    // The window manager catches up, one pixel off as a frame rounding may leave it.
    auto w = *wm.window(7);
    w.frame = target.adjusted(1, 0, 0, 0);
    wm.add(w);
    clock.advance(WindowService::kMovePoll * 2);
    EXPECT_EQ(result, true);
}

} // namespace

namespace {

// The windows page's list and presets on a fake desk: one 1920 × 1080 screen, the work area
// under a 30 px top bar, the preference's gap of 8.
class WindowPresets : public ::testing::Test {
protected:
    WindowPresets() { wm.setWorkArea(QRect(0, 30, 1920, 1050)); }

    static Platform::ManagedWindow window(Platform::WindowId id, qint64 pid, QRect frame, QString className = "Term")
    {
        Platform::ManagedWindow w = FakeWindowManager::shown(id, pid, QString("w%1").arg(id), frame);
        w.className = className;
        return w;
    }
    QList<Platform::WindowId> listed() const
    {
        QList<Platform::WindowId> ids;
        for (const auto& w : service.listedWindows())
            ids.append(w.id);
        return ids;
    }
    QStringList presetNames() const
    {
        QStringList names;
        for (const QVariant& p : service.property("presets").toList())
            names.append(p.toMap().value("name").toString());
        return names;
    }

    const QRect screen{0, 0, 1920, 1080};
    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::TempPrefs prefs;
    FakeWindowManager wm;
    WindowService service{wm, clock, &prefs.prefs};
};

TEST_F(WindowPresets, OnlyOrdinaryWindowsOfOtherProgramsCentredOnTheScreenAreListed)
{
    // Added back to front: the last one added is frontmost.
    wm.add(window(1, 101, {100, 100, 500, 400}));
    wm.add(window(2, 102, {200, 150, 500, 400}, ""));
    Platform::ManagedWindow hidden = window(3, 103, {300, 200, 500, 400});
    hidden.minimized = true;
    hidden.viewable = false;
    wm.add(hidden);
    Platform::ManagedWindow elsewhere = window(4, 104, {300, 200, 500, 400});
    elsewhere.viewable = false; // on another desktop
    wm.add(elsewhere);
    Platform::ManagedWindow dock = window(5, 105, {0, 1040, 1920, 40});
    dock.type = Platform::WindowType::Dock;
    wm.add(dock);
    Platform::ManagedWindow clear = window(6, 106, {300, 200, 500, 400});
    clear.opacity = 0;
    wm.add(clear);
    wm.add(window(7, 107, {300, 200, 120, 300})); // not wider than 120
    wm.add(window(8, 108, {300, 200, 300, 80})); // not taller than 80
    wm.add(window(9, 109, {1800, 200, 500, 400})); // centred on the screen to the right
    wm.add(window(10, wm.ownPid, {300, 200, 500, 400}));
    wm.add(window(11, 111, {400, 300, 500, 400}));
    wm.add(window(12, 111, {420, 320, 500, 400}));
    wm.add(window(13, 113, {440, 340, 500, 400}));

    service.refresh(screen);
    EXPECT_TRUE(service.trusted());
    // Front to back, at most four: the fifth qualifying window (1) is left out.
    EXPECT_EQ(listed(), (QList<Platform::WindowId>{13, 12, 11, 2}));
    EXPECT_EQ(service.listedWindows()[3].appName, "App") << "a window that names no program";
    EXPECT_EQ(service.listedWindows()[0].appName, "Term");
    EXPECT_EQ(presetNames(), (QStringList{"Grid", "Main + 3", "Columns"}));

    // Fewer windows, other presets; none, none.
    for (const Platform::WindowId id : {13u, 12u, 11u})
        wm.remove(id);
    service.refresh(screen);
    EXPECT_EQ(listed(), (QList<Platform::WindowId>{2, 1}));
    EXPECT_EQ(presetNames().size(), 3);
    wm.remove(2);
    service.refresh(screen);
    EXPECT_EQ(presetNames(), (QStringList{"Fill", "Center"}));
    wm.remove(1);
    service.refresh(screen);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(presetNames().isEmpty());

    // Without a window manager to move windows through, nothing is listed.
    wm.add(window(1, 101, {100, 100, 500, 400}));
    wm.setTrusted(false);
    service.refresh(screen);
    EXPECT_FALSE(service.trusted());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(presetNames().isEmpty());
}

TEST_F(WindowPresets, ApplyingTwoPresetsThenDismantlingRestoresTheFramesFromBeforeTheFirst)
{
    const QRect a(100, 100, 500, 400), b(700, 200, 600, 500), c(300, 500, 400, 300);
    wm.add(window(3, 103, c));
    wm.add(window(2, 102, b));
    wm.add(window(1, 101, a)); // frontmost
    service.refresh(screen);
    ASSERT_EQ(listed(), (QList<Platform::WindowId>{1, 2, 3}));
    EXPECT_FALSE(service.canDismantle());

    service.apply("3-columns", screen);
    // Three columns of the work area, 8 apart and 8 from its edges.
    EXPECT_EQ(wm.frame(1), QRect(8, 38, 628, 1034));
    EXPECT_EQ(wm.frame(2), QRect(644, 38, 632, 1034));
    EXPECT_EQ(wm.frame(3), QRect(1284, 38, 628, 1034));
    // Raised from the last to the first, so the frontmost ends in front.
    EXPECT_EQ(wm.activations, (QList<Platform::WindowId>{3, 2, 1}));
    EXPECT_EQ(wm.windows().first().id, 1u);
    EXPECT_EQ(service.activePresetID(), "3-columns");
    EXPECT_TRUE(service.canDismantle());
    EXPECT_EQ(Testing::logCount(log, "Preset applied: Columns to 3 window(s)"), 1);

    // A refresh keeps the arrangement; a second preset keeps the first snapshot.
    service.refresh(screen);
    service.apply("3-main", screen);
    EXPECT_EQ(service.activePresetID(), "3-main");
    EXPECT_NE(wm.frame(1), a);

    service.dismantle();
    EXPECT_EQ(wm.frame(1), a);
    EXPECT_EQ(wm.frame(2), b);
    EXPECT_EQ(wm.frame(3), c);
    EXPECT_EQ(service.activePresetID(), "");
    EXPECT_FALSE(service.canDismantle());
    EXPECT_EQ(Testing::logCount(log, "Dismantled preset; restored 3 window(s)"), 1);

    // With nothing applied, dismantling moves nothing and says so.
    const auto moves = wm.moves.size();
    service.dismantle();
    EXPECT_EQ(wm.moves.size(), moves);
    EXPECT_EQ(Testing::logCount(log, "Dismantled preset; restored 0 window(s)"), 1);
    // An unknown preset does nothing.
    service.apply("9-nothing", screen);
    EXPECT_EQ(wm.moves.size(), moves);
    EXPECT_FALSE(service.canDismantle());
}

} // namespace
