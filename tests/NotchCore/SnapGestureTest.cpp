/*
 * Plays whole mouse gestures against a fake desktop and compares the effects that SnapGesture
 * returns. The gesture reads the world through SnapWorld and changes nothing itself;
 * FakeDesktop::apply carries the effects out, so the next event sees an opened picker or a stored
 * highlight. A press must come first, then drags with rising times, then the release. Effects are
 * compared as ordered lists, so their order is part of what is tested.
 */
#include "NotchCore/SnapGesture.h"
#include "NotchCore/SnapLayout.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace NotchCore;
using G = SnapGesture;
using Seconds = G::Seconds;

namespace {

// The two screens touch at x = 1440. The visible area starts 32 below the top of the first one,
// and previews and drops are measured against it, not against the full screen.
constexpr Rect kScreen{0, 0, 1440, 900};
constexpr Rect kVisible{0, 32, 1440, 868};
constexpr Rect kSecondScreen{1440, 0, 1280, 800};
constexpr Rect kClosedShape{620, 0, 200, 32};
constexpr Rect kOpenShape{420, 0, 600, 180};
// Where the picker's tile strip starts on screen, so points can be aimed at zones.
constexpr Point kPickerOrigin{422, 60};
// The desktop reports this gap through windowGap, and the tests pass it to resolve as well, so
// expected frames and previews agree.
constexpr double kGap = 8;

// A desktop with one notch screen (notch 1), optionally a second one (notch 2), and other
// programs' windows. It applies the gesture's effects the way the notch would.
struct FakeDesktop : SnapWorld {
    bool allowed = true;
    std::map<WindowHandle, Rect> windows;
    // Windows listed here are still found under the pointer, but their frame cannot be read. That
    // lets a test separate taking a window from following it.
    std::set<WindowHandle> unreadable;
    std::map<int, SnapNotch> notches;
    // Counts each call to frame, failed ones included. It is mutable because the interface makes
    // frame const.
    mutable int frameReads = 0;
    std::vector<G::Drop> drops;

    FakeDesktop()
    {
        notches[1] = {1, false, std::nullopt, kScreen, kVisible, {620, 0, 200, 40}, kClosedShape};
        windows[7] = {100, 300, 400, 300};
    }

    void addSecondNotch()
    {
        notches[2] = {2, false, std::nullopt, kSecondScreen, kSecondScreen, {2000, 0, 160, 40}, {2000, 0, 160, 32}};
    }

    bool snappingAllowed() const override { return allowed; }
    std::optional<WindowHandle> windowAt(Point p) const override
    {
        // The map is walked by handle, so where windows overlap the lowest handle wins; there is
        // no stacking order.
        for (const auto& [handle, frame] : windows) {
            if (frame.contains(p))
                return handle;
        }
        return std::nullopt;
    }
    std::optional<Rect> frame(WindowHandle window) const override
    {
        ++frameReads;
        const auto it = windows.find(window);
        return it == windows.end() || unreadable.count(window) ? std::nullopt : std::optional<Rect>(it->second);
    }
    std::optional<SnapNotch> notchAt(Point p) const override
    {
        for (const auto& [id, notch] : notches) {
            if (notch.screenFrame.contains(p))
                return notch;
        }
        return std::nullopt;
    }
    std::optional<SnapNotch> notch(int id) const override
    {
        const auto it = notches.find(id);
        return it == notches.end() ? std::nullopt : std::optional<SnapNotch>(it->second);
    }
    // Turns a screen point into the picker's own coordinates, the reverse of what zonePoint does.
    // Both must use the same origin, or aimed points would miss their zones.
    Point pickerPoint(int, Point p) const override { return {p.x - kPickerOrigin.x, p.y - kPickerOrigin.y}; }
    double windowGap() const override { return kGap; }

    // Has to be called on the result of every event, or the fake notch falls behind what the
    // gesture has decided. Ticks, previews and hidden previews leave no trace here; they can be
    // checked only in the returned list, which is passed through unchanged for that purpose.
    G::Effects apply(G::Effects effects)
    {
        for (const auto& effect : effects) {
            if (const auto* open = std::get_if<G::OpenPicker>(&effect)) {
                notches[open->notch].snapActive = true;
                notches[open->notch].shapeRect = kOpenShape;
            } else if (const auto* close = std::get_if<G::Close>(&effect)) {
                notches[close->notch].snapActive = false;
                notches[close->notch].snapHit.reset();
                notches[close->notch].shapeRect = kClosedShape;
            } else if (const auto* hit = std::get_if<G::SetHit>(&effect)) {
                notches[hit->notch].snapHit = hit->hit;
            } else if (const auto* drop = std::get_if<G::Drop>(&effect)) {
                drops.push_back(*drop);
            }
        }
        return effects;
    }
};

// The centre of a zone of the picker, on screen.
Point zonePoint(int layout, int zone)
{
    const auto& layouts = SnapLayouts::all();
    const Rect tile = SnapGeometry::tiles(static_cast<int>(layouts.size()), G::kPickerWidth)[static_cast<std::size_t>(layout)];
    const Rect r = SnapGeometry::zoneRect(layouts[static_cast<std::size_t>(layout)].zones[static_cast<std::size_t>(zone)].unit, tile);
    return {kPickerOrigin.x + r.x + r.width / 2, kPickerOrigin.y + r.y + r.height / 2};
}

// Drives a drag of window 7 by its title bar: the window follows the pointer.
struct Drag {
    FakeDesktop& desktop;
    SnapGesture& gesture;
    Point last;
    double now = 0;

    // Building a Drag already presses the button at the start point, so a test goes straight on to
    // its first move.
    Drag(FakeDesktop& d, SnapGesture& g, Point start) : desktop(d), gesture(g), last(start)
    {
        desktop.apply(gesture.mouseDown(desktop, start));
    }

    G::Effects to(Point p, bool windowFollows = true)
    {
        // The window moves only once the gesture has taken it, and before the gesture hears of the
        // move, so a frame check in the same step sees the new position. The move that takes the
        // window therefore leaves it in place; the next one is the first that shifts it.
        if (windowFollows && gesture.grab() == G::Grab::window) {
            Rect& f = desktop.windows[7];
            f.x += p.x - last.x;
            f.y += p.y - last.y;
        }
        last = p;
        // Each step takes 0.06 s, longer than the 0.05 s the gesture leaves between frame checks,
        // so no step in a Drag is skipped for coming too soon.
        now += 0.06;
        return desktop.apply(gesture.mouseDragged(desktop, p, Seconds(now)));
    }
};

// The first point is 10 below the top edge of window 7; the second is the centre of the first
// notch's strip.
const Point kTitleBar{200, 310};
const Point kStrip{720, 20};

} // namespace

TEST(SnapGesture, DragIntoTheStripPickHighlightAndDrop)
{
    FakeDesktop desktop;
    SnapGesture gesture;
    Drag drag(desktop, gesture, kTitleBar);

    // The pointer has moved 3 across and 2 down, about 3.6, which is still treated as a click. The
    // next point is 10 away and takes the window.
    EXPECT_TRUE(drag.to({203, 312}).empty()) << "not yet past the grab distance";
    EXPECT_EQ(gesture.grab(), G::Grab::none);
    EXPECT_TRUE(drag.to({210, 310}).empty());
    EXPECT_EQ(gesture.grab(), G::Grab::window);
    EXPECT_TRUE(drag.to({300, 200}).empty()) << "a window drag, but far from the strip";
    EXPECT_TRUE(gesture.isWindowDrag());

    // The picker opens only now: the window was taken, was then seen to move along, and the
    // pointer has reached the strip.
    EXPECT_EQ(drag.to(kStrip), (G::Effects{G::OpenPicker{1}}));
    EXPECT_EQ(gesture.activeNotch(), 1);

    const Rect leftHalf = resolve(SnapLayouts::all()[2].zones[0].unit, kVisible, kGap);
    // A newly entered zone gives the highlight, one tick and the preview, in this order. The
    // preview is the zone's real frame on the screen, not its small picture in the picker.
    EXPECT_EQ(drag.to(zonePoint(2, 0)), (G::Effects{G::SetHit{1, SnapHit{2, 0}}, G::Tick{}, G::ShowPreview{leftHalf}}));
    const Point nudged{zonePoint(2, 0).x + 1, zonePoint(2, 0).y};
    EXPECT_TRUE(drag.to(nudged).empty()) << "no second tick within one zone";

    const Rect third = resolve(SnapLayouts::all()[4].zones[1].unit, kVisible, kGap);
    EXPECT_EQ(drag.to(zonePoint(4, 1)), (G::Effects{G::SetHit{1, SnapHit{4, 1}}, G::Tick{}, G::ShowPreview{third}}));

    // Empty space between two tiles clears the highlight without a tick.
    const auto tiles = SnapGeometry::tiles(6, G::kPickerWidth);
    // Halfway between the facing edges of the first two tiles, at half the tile height of 56, so
    // that only the horizontal gap can be the reason for the miss.
    const Point between{kPickerOrigin.x + (tiles[0].maxX() + tiles[1].minX()) / 2, kPickerOrigin.y + tiles[0].y + 28};
    EXPECT_EQ(drag.to(between), (G::Effects{G::SetHit{1, std::nullopt}, G::HidePreview{}}));

    // The highlight has just been cleared, so it must be set again. The release carries no
    // position, and the drop depends on the zone highlighted by then.
    drag.to(zonePoint(4, 1));
    const G::Effects up = desktop.apply(gesture.mouseUp(desktop));
    const SnapZone& zone = SnapLayouts::all()[4].zones[1];
    // The drop comes first and names the window, notch, unit rectangle and zone. The preview and
    // the picker go away after it.
    EXPECT_EQ(up, (G::Effects{G::Drop{7, 1, zone.unit, zone.id}, G::HidePreview{}, G::Close{1}}));
    EXPECT_EQ(zone.id, "third-2");
    EXPECT_EQ(gesture.activeNotch(), std::nullopt);
    EXPECT_EQ(gesture.grab(), G::Grab::none);
    // Looking the frame up from the hit gives the same rectangle as the preview, so the window
    // lands where it was shown.
    EXPECT_EQ(G::zoneFrame(SnapHit{4, 1}, kVisible, kGap), third);
}

TEST(SnapGesture, GesturesThatNeverOpenThePicker)
{
    {
        // Starting on the desktop takes no window; the rest of the gesture is ignored.
        FakeDesktop desktop;
        SnapGesture gesture;
        Drag drag(desktop, gesture, {1000, 700});
        drag.to({1000, 600});
        // Finding no window is remembered for the rest of the gesture. Later moves do not look
        // again, so passing over a window on the way cannot pick it up.
        EXPECT_EQ(gesture.grab(), G::Grab::noWindow);
        EXPECT_TRUE(drag.to(kStrip).empty());
        EXPECT_TRUE(desktop.apply(gesture.mouseUp(desktop)).empty());
    }
    {
        // Selecting text inside a window never moves it.
        FakeDesktop desktop;
        SnapGesture gesture;
        // This point lies inside window 7 as well, so the window is taken here too. What tells the
        // two gestures apart is not where the press was but whether the frame moves with the
        // pointer.
        Drag drag(desktop, gesture, {200, 450});
        drag.to({250, 450}, false);
        // Several checks in a row must all find the frame unmoved; staying in the strip for a
        // while does not turn the gesture into a window drag.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(drag.to(kStrip, false).empty());
        EXPECT_FALSE(gesture.isWindowDrag());
    }
    {
        // Switched off (or without a window manager to move windows): drags are ignored.
        FakeDesktop desktop;
        desktop.allowed = false;
        SnapGesture gesture;
        Drag drag(desktop, gesture, kTitleBar);
        drag.to({300, 200});
        drag.to({300, 100});
        EXPECT_TRUE(drag.to(kStrip).empty());
        // With snapping off the gesture must not even ask for a frame, so the setting is looked at
        // before any window is read.
        EXPECT_EQ(desktop.frameReads, 0);
    }
    {
        // A window whose frame cannot be read is taken but never snapped.
        FakeDesktop desktop;
        SnapGesture gesture;
        desktop.unreadable.insert(7);
        Drag drag(desktop, gesture, kTitleBar);
        drag.to({220, 310});
        EXPECT_EQ(gesture.grab(), G::Grab::window);
        EXPECT_TRUE(drag.to(kStrip).empty());
        EXPECT_TRUE(drag.to(kStrip).empty());
    }
}

TEST(SnapGesture, FrameChecksAreSpacedAcrossGestures)
{
    FakeDesktop desktop;
    SnapGesture gesture;
    // Calls the gesture directly instead of through Drag, because the test needs its own times.
    // They are sums of powers of two, so the differences are exact and no rounding can tip a check
    // over the limit.
    desktop.apply(gesture.mouseDown(desktop, kTitleBar));
    desktop.apply(gesture.mouseDragged(desktop, {220, 310}, Seconds(1.00)));
    EXPECT_EQ(desktop.frameReads, 1) << "taking the window reads its origin, no check";
    desktop.apply(gesture.mouseDragged(desktop, {221, 310}, Seconds(1.00)));
    EXPECT_EQ(desktop.frameReads, 2) << "the first check ever";
    // 0.046875 s after the last check is under the limit of 0.05 s. The next event comes 0.0625 s
    // after it and is allowed to read.
    desktop.apply(gesture.mouseDragged(desktop, {222, 310}, Seconds(1.046875)));
    EXPECT_EQ(desktop.frameReads, 2) << "too soon after the last check";
    desktop.apply(gesture.mouseDragged(desktop, {223, 310}, Seconds(1.0625)));
    EXPECT_EQ(desktop.frameReads, 3);
    desktop.apply(gesture.mouseUp(desktop));

    // A new press does not reset the spacing.
    desktop.apply(gesture.mouseDown(desktop, kTitleBar));
    desktop.apply(gesture.mouseDragged(desktop, {240, 310}, Seconds(1.078125)));
    // This is 0.03125 s after the check at 1.0625, which was made in the previous gesture. The
    // fourth read is the one that took the window again.
    desktop.apply(gesture.mouseDragged(desktop, {241, 310}, Seconds(1.09375)));
    EXPECT_EQ(desktop.frameReads, 4) << "the take reads; the check waits until 0.05 s after the last one";
}

TEST(SnapGesture, LeavingTheOutlineCancels)
{
    FakeDesktop desktop;
    SnapGesture gesture;
    Drag drag(desktop, gesture, kTitleBar);
    // Three moves are needed to open the picker: the first takes the window, the second shows that
    // it follows, and the third reaches the strip.
    drag.to({300, 200});
    drag.to({320, 190});
    drag.to(kStrip);
    drag.to(zonePoint(2, 0));
    // Inside the outline grown by 60 sideways and 80 down: still open.
    EXPECT_TRUE(drag.to({kOpenShape.maxX() + 59, 100}).size() <= 2);
    EXPECT_TRUE(desktop.notches[1].snapActive);
    // The grown outline ends at x = 1080 and y = 260. This point is (1030, 261), still within the
    // sideways limit, so it is the lower edge that cancels.
    const auto effects = drag.to({kOpenShape.maxX() + 10, kOpenShape.maxY() + 81});
    // Guards the index below, which would wrap around on a shorter list. Only the last two effects
    // are compared, so others may come before them.
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[effects.size() - 2], G::Effect{G::HidePreview{}});
    EXPECT_EQ(effects.back(), G::Effect{G::Close{1}});
    EXPECT_EQ(gesture.activeNotch(), std::nullopt);
    EXPECT_TRUE(desktop.apply(gesture.mouseUp(desktop)).empty()) << "releasing then does nothing";
    EXPECT_TRUE(desktop.drops.empty());

    // The drag goes on and can open the picker again once back in the strip.
    FakeDesktop again;
    SnapGesture g2;
    Drag d2(again, g2, kTitleBar);
    d2.to({300, 200});
    d2.to({320, 190});
    d2.to(kStrip);
    // Well outside the grown outline, so the picker closes. The button stays down, and the next
    // move opens it again without a new press.
    d2.to({1300, 600});
    EXPECT_EQ(d2.to(kStrip), (G::Effects{G::OpenPicker{1}}));
}

TEST(SnapGesture, OtherScreens)
{
    FakeDesktop desktop;
    SnapGesture gesture;
    Drag drag(desktop, gesture, kTitleBar);
    drag.to({300, 200});
    drag.to({320, 190});
    drag.to(kStrip);
    drag.to(zonePoint(2, 1));

    // A screen without a notch changes nothing; the drop still lands in the highlighted zone.
    EXPECT_TRUE(drag.to({-500, 300}).empty());
    // The point is on no screen, so there is no notch to compare with and the highlight is left as
    // it was.
    EXPECT_EQ(desktop.notches[1].snapHit, SnapHit(2, 1));
    const auto up = desktop.apply(gesture.mouseUp(desktop));
    ASSERT_FALSE(up.empty());
    EXPECT_EQ(std::get<G::Drop>(up.front()).zoneId, SnapLayouts::all()[2].zones[1].id);

    // Moving onto another notch screen closes the notch the gesture had opened.
    FakeDesktop two;
    two.addSecondNotch();
    SnapGesture g2;
    Drag d2(two, g2, kTitleBar);
    d2.to({300, 200});
    d2.to({320, 190});
    d2.to(kStrip);
    // The second screen is reached below its strip, so the first notch closes and nothing opens
    // yet. The next point lies inside that strip and opens notch 2.
    EXPECT_EQ(d2.to({2000, 400}), (G::Effects{G::Close{1}}));
    EXPECT_EQ(d2.to({2080, 20}), (G::Effects{G::OpenPicker{2}}));
}

TEST(SnapGesture, ReleaseWithSnappingOffStillClosesThePicker)
{
    FakeDesktop desktop;
    SnapGesture gesture;
    Drag drag(desktop, gesture, kTitleBar);
    drag.to({300, 200});
    drag.to({320, 190});
    drag.to(kStrip);
    // Snapping is switched off in the middle of a gesture, with the picker already open. The
    // release must still close it, or it would stay on screen with no gesture left to end it.
    desktop.allowed = false;
    EXPECT_EQ(desktop.apply(gesture.mouseUp(desktop)), (G::Effects{G::HidePreview{}, G::Close{1}}));
}

TEST(SnapGesture, DemoShowsTheLeftHalf)
{
    FakeDesktop desktop;
    SnapGesture gesture;
    // Without a notch to show it on, the demo produces no effects.
    EXPECT_TRUE(gesture.demo(desktop, std::nullopt).empty());
    const auto effects = desktop.apply(gesture.demo(desktop, desktop.notch(1)));
    const Rect leftHalf = resolve(UnitRect{0, 0, 0.5, 1}, kVisible, kGap);
    // The same steps as a real drag into the left half, but without a tick.
    EXPECT_EQ(effects, (G::Effects{G::OpenPicker{1}, G::SetHit{1, SnapHit{2, 0}}, G::ShowPreview{leftHalf}}));
    EXPECT_EQ(SnapLayouts::all()[2].zones[0].id, "left-half");
    EXPECT_EQ(gesture.activeNotch(), std::nullopt) << "the demo moves nothing and owns no notch";
    // Since the gesture does not count this notch as its own, a mouse release will not close it.
    // The caller has to end the demo and name the notch.
    EXPECT_EQ(gesture.demoEnded(1), (G::Effects{G::HidePreview{}, G::Close{1}}));
}

TEST(SnapGesture, DropLogLines)
{
    EXPECT_EQ(G::dropLogLine("left-half", true), "Snapped window to left-half");
    EXPECT_EQ(G::dropLogLine("left-half", false),
              "Cannot snap window to left-half because the window manager did not move it");
    // A hit that points past the last layout gives no frame instead of reading beyond the list.
    EXPECT_EQ(G::zoneFrame(SnapHit{9, 0}, kVisible, kGap), std::nullopt);
}
