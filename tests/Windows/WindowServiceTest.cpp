#include "Features/Windows/WindowService.h"
#include "FakeClock.h"
#include "FakeWindowManager.h"

#include <gtest/gtest.h>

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
