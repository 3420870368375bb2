/*
 * Plays whole window drags through the snap tracker and checks what follows: the picker opening in
 * the notch, the preview, the haptic ticks, the move asked of the window manager and the log. The
 * tracker is driven by signals from a fake pointer monitor and reads fake screens, a fake window
 * manager and virtual time, so a test has to advance the clock for anything delayed to happen. A
 * drag runs as press, a few moves, then release, and the window has to follow the pointer before
 * the gesture counts as a window drag.
 */
#include "Features/Windows/SnapTracker.h"
#include "FakeWindowManager.h"
#include "Features/Windows/SnapPreviewWindow.h"
#include "Features/Windows/WindowService.h"
#include "LogCount.h"
#include "Notch/NotchSnapSurface.h"
#include "NotchCore/SnapGeometry.h"
#include "NotchCore/SnapLayout.h"
#include "SurfaceFixture.h"

#include <memory>

namespace {

using Testing::FakeWindowManager;

constexpr Platform::WindowId kWindow = 7;
/// The left half of a 1920 × 1080 screen with the default gap of 8.
const QRect kLeftHalf(8, 8, 948, 1064);

class SnapTrackerTest : public SurfaceFixture {
protected:
    void SetUp() override
    {
        screens.setScreens({plainScreen()});
        screens.setPointer({300, 300});
        // The frame covers x 200 to 600 and y 300 to 500. A press at (300, 310) is thus 10 below
        // its top edge, one at (300, 400) is well inside, and one at (900, 900) misses it.
        wm.add(FakeWindowManager::shown(kWindow, 100, "xmessage", {200, 300, 400, 200}));
        manager = std::make_unique<NotchManager>(collaborators(false));
        manager->start();
        clock.advance(0.1);
        surface = std::make_unique<NotchSnapSurface>(*manager);
        tracker = std::make_unique<SnapTracker>(
            SnapTracker::Collaborators{monitor, windows, *surface, prefs, screens, clock, haptics});
        tracker->start();
    }

    NotchController& notch() { return *manager->controllers().first(); }

    /// The pointer goes down at `p` and moves with the button held to `to`, the window
    /// under the press (if any) following it as a window manager moves a dragged window.
    void press(QPoint p) { emit monitor.leftMouseDown(p); }
    void drag(QPoint to, bool windowFollows = true)
    {
        // The frame is worked out from the press, not from the last step, so the moves don't add
        // up. Grabbed at (300, 310) with its corner at (200, 300), the window is at (230, 290)
        // once the pointer reaches (330, 300).
        if (windowFollows && grabbedFrom) {
            auto w = *wm.window(kWindow);
            w.frame.moveTopLeft(grabbedFrom->topLeft() + (to - grabStart));
            wm.add(w);
        }
        clock.advance(0.06);
        screens.setPointer(to);
        // The signal goes last: by then the window, the clock and the screens' pointer all show
        // the new state, whichever of them the tracker reads.
        emit monitor.pointerMoved(to, true);
    }
    /// Presses on the window's title bar and drags it until the gesture sees it move.
    void grabWindow()
    {
        // Both fields are set before the first drag(), which computes the window's position from
        // them.
        grabStart = {300, 310};
        grabbedFrom = wm.frame(kWindow);
        press(grabStart);
        drag({310, 310});
        drag({330, 300});
    }
    void release()
    {
        // The button comes up where the last drag() left the pointer, so the drop needs no point
        // of its own.
        emit monitor.leftMouseUp(screens.pointer());
        clock.advance(0.06);
    }
    /// The screen point over zone `zone` of layout `layout` of the open picker.
    QPoint zonePoint(int layout, int zone)
    {
        const auto tiles = NotchCore::SnapGeometry::tiles(6, 596);
        const auto& unit = NotchCore::SnapLayouts::all()[layout].zones[zone].unit;
        const NotchCore::Rect r = NotchCore::SnapGeometry::zoneRect(unit, tiles[layout]);
        // Screen and picker coordinates are taken to differ by a shift alone. If the screen's (0,
        // 0) maps to (-662, -40), the picker's origin lies at (662, 40) on the screen, and adding
        // the zone's middle gives the point to hover.
        const QPointF origin = -notch().snapLocalPoint(QPointF(0, 0));
        return (origin + QPointF(r.x + r.width / 2, r.y + r.height / 2)).toPoint();
    }
    /// Alignment ticks since the last call of markTicks() (hovering the notch taps too).
    int ticks() const { return static_cast<int>(haptics.taps.size()) - tickMark; }
    void markTicks() { tickMark = static_cast<int>(haptics.taps.size()); }

    FakeWindowManager wm;
    WindowService windows{wm, clock};
    // The surface refers to the manager and the tracker to the surface. Declared in this order,
    // they are destroyed from the tracker back, so none outlives what it uses.
    std::unique_ptr<NotchManager> manager;
    std::unique_ptr<NotchSnapSurface> surface;
    std::unique_ptr<SnapTracker> tracker;
    QPoint grabStart;
    std::optional<QRect> grabbedFrom;
    int tickMark = 0;
};

TEST_F(SnapTrackerTest, DraggingIntoTheStripPicksAZoneAndDropsTheWindowThere)
{
    grabWindow();
    EXPECT_TRUE(tracker->gesture().isWindowDrag());
    EXPECT_FALSE(notch().state().snapActive());

    drag({960, 30}); // the strip at the top of the screen, over the notch
    EXPECT_TRUE(notch().state().snapActive());
    EXPECT_TRUE(notch().state().isOpen());
    // An open picker alone shows no preview; that takes a zone under the pointer.
    EXPECT_FALSE(tracker->preview().isShown());
    clock.advance(0.5);
    markTicks();

    drag(zonePoint(2, 0)); // the left half of "Halves"
    ASSERT_EQ(notch().state().snapHit(), NotchCore::SnapHit(2, 0));
    EXPECT_EQ(ticks(), 1);
    EXPECT_TRUE(tracker->preview().isShown());
    // Two halves share 1920 less three gaps of 8, so each is (1920 - 24) / 2 = 948 wide; the
    // height is 1080 - 16 = 1064.
    EXPECT_EQ(tracker->preview().target(), kLeftHalf);
    drag(zonePoint(2, 0) + QPoint(2, 1)); // still the same zone: no second tick
    EXPECT_EQ(ticks(), 1);

    drag(zonePoint(4, 1)); // the middle of "Thirds"
    EXPECT_EQ(notch().state().snapHit(), NotchCore::SnapHit(4, 1));
    EXPECT_EQ(ticks(), 2);
    // Going back to a zone visited before is a change like any other, hence the third tick.
    drag(zonePoint(2, 0));
    EXPECT_EQ(ticks(), 3);

    release();
    EXPECT_FALSE(tracker->preview().isShown());
    // One move only, to the zone under the pointer at release; the zones passed on the way leave
    // no trace.
    EXPECT_EQ(wm.moves, QList<FakeWindowManager::Move>({{kWindow, kLeftHalf}}));
    EXPECT_EQ(wm.activations, QList<Platform::WindowId>{kWindow});
    EXPECT_EQ(Testing::logCount(log, "Snapped window to left-half"), 1);
    clock.advance(0.5);
    EXPECT_FALSE(notch().state().isOpen());
    EXPECT_FALSE(notch().state().snapActive());
}

TEST_F(SnapTrackerTest, AMoveTheWindowManagerIgnoresIsLoggedAsAFailure)
{
    grabWindow();
    drag({960, 30});
    drag(zonePoint(2, 0));
    wm.ignoresMoves = true;
    release();
    // A move that is ignored is known as failed only when the timeout runs out, so the clock goes
    // 0.1 past it. The request itself was still made, which is why `moves` holds one entry.
    clock.advance(WindowService::kMoveTimeout + 0.1);
    EXPECT_EQ(wm.moves.size(), 1);
    EXPECT_EQ(Testing::logCount(log, "Snapped window to"), 0);
    EXPECT_EQ(Testing::logCount(log, "Cannot snap window to left-half"), 1);
}

TEST_F(SnapTrackerTest, LeavingTheOpenNotchCancels)
{
    grabWindow();
    drag({960, 30});
    drag(zonePoint(2, 0));
    ASSERT_TRUE(tracker->preview().isShown());
    // Leaving is what cancels, not the release: the preview goes at once, and the later release
    // moves nothing.
    drag({960, 700}); // far below the open notch
    EXPECT_FALSE(tracker->preview().isShown());
    clock.advance(0.5);
    EXPECT_FALSE(notch().state().snapActive());
    release();
    EXPECT_TRUE(wm.moves.isEmpty());
}

TEST_F(SnapTrackerTest, DragsThatAreNotWindowDragsNeverOpenThePicker)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        QPoint from;
        bool windowFollows;
    };
    // The first two cases differ from a window drag in that the window stays still, whether the
    // press lands beside it or inside it.
    const std::vector<Case> cases{
        {"from the desktop", [] {}, {900, 900}, false},
        {"selecting text inside the window", [] {}, {300, 400}, false},
        {"snapping switched off", [this] { prefs.setSnapEnabled(false); }, {300, 310}, true},
        {"no window manager", [this] { wm.setTrusted(false); }, {300, 310}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        grabStart = c.from;
        grabbedFrom = c.windowFollows ? wm.frame(kWindow) : std::nullopt;
        press(c.from);
        drag(c.from + QPoint(10, 0), c.windowFollows);
        drag(c.from + QPoint(30, -10), c.windowFollows);
        drag({960, 30}, c.windowFollows);
        drag({960, 20}, c.windowFollows);
        EXPECT_FALSE(notch().state().snapActive());
        release();
        EXPECT_TRUE(wm.moves.isEmpty());
        // The cases share one fixture, so both switches are turned back on before the next.
        prefs.setSnapEnabled(true);
        wm.setTrusted(true);
    }
}

TEST_F(SnapTrackerTest, DemoShowsTheLeftHalfForAMoment)
{
    tracker->demo();
    EXPECT_TRUE(notch().state().snapActive());
    EXPECT_EQ(notch().state().snapHit(), NotchCore::SnapHit(2, 0));
    EXPECT_EQ(tracker->preview().target(), kLeftHalf);
    EXPECT_TRUE(tracker->preview().isShown());
    // The demo ends by itself, with no pointer event. The preview is gone after 2.6 seconds, and
    // the notch gets another half second to leave snapping.
    clock.advance(2.6);
    EXPECT_FALSE(tracker->preview().isShown());
    clock.advance(0.5);
    EXPECT_FALSE(notch().state().snapActive());
    EXPECT_TRUE(wm.moves.isEmpty());
}

} // namespace
