/*
 * Feeds hand-made scroll events to a SwipePager and checks the page, the offset, the requested
 * animations and the haptic taps that come out. Each event goes through handleScroll, which reads
 * the shared Prefs and writes to a NotchState, while the fixture records taps and animations. Time
 * moves only when a test advances the fake clock, so holds, gesture gaps and delayed taps are
 * exact. Preferences outlive a test, so they are put back before and after it. The last tests call
 * Haptics directly, without a pager.
 */
#include "App/Prefs.h"
#include "FakeClock.h"
#include "FakeHaptics.h"
#include "Notch/Haptics.h"
#include "Notch/NotchState.h"
#include "Notch/SwipePager.h"

#include <gtest/gtest.h>

#include <QWheelEvent>

namespace {

using Platform::HapticPattern;
using Animation = SwipePager::Animation;

// The expected offsets are written to one decimal, so half a unit of that digit is the most that
// rounding can add.
constexpr double kTolerance = 0.05;

// Members are destroyed in reverse order, so the pager goes before the state, owner and animation
// list it refers to. Keep m_pager last.
class SwipePagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences come first, then visible content: with hidden content the pager ignores
        // every gesture.
        resetPrefs();
        m_state.setContentVisible(true);
    }
    void TearDown() override { resetPrefs(); }
    static void resetPrefs()
    {
        // The 110 and 0.22 set here are the numbers behind the distances and waits in the tests
        // below; changing them shifts those expectations.
        Prefs& p = Prefs::shared();
        p.setPages(NotchPages::allCases());
        p.setSwipeDistance(110);
        p.setSwipeHold(0.22);
        p.setReverseSwipe(false);
        p.setHaptics(true);
    }

    // begin, move and end imitate a touchpad that reports phases: precise deltas, no momentum.
    // Began starts a fresh gesture even if the last one was not ended.
    void begin(double dx, double dy = 0) { m_pager.handleScroll({dx, dy, true, false, ScrollInput::Began}); }
    void move(double dx, double dy = 0) { m_pager.handleScroll({dx, dy, true, false, ScrollInput::Changed}); }
    void end() { m_pager.handleScroll({0, 0, true, false, ScrollInput::Ended}); }
    std::vector<HapticPattern> patterns() const
    {
        std::vector<HapticPattern> out;
        // A tap is a pattern with the clock time at which it was played; only the pattern matters
        // to the pager tests.
        for (const auto& tap : m_haptics.taps)
            out.push_back(tap.first);
        return out;
    }

    Testing::FakeClock m_clock;
    FakeHaptics m_haptics;
    QObject m_owner;
    NotchState m_state{NotchState::Style::notch, QSizeF(185, 32), 1, 0};
    std::vector<Animation> m_animations;
    // The callback notes the animation and applies the change at once, so the state is already
    // final when handleScroll returns.
    SwipePager m_pager{m_state, &m_owner, [this](Animation a, const std::function<void()>& change) {
                           m_animations.push_back(a);
                           change();
                       }};
};

TEST_F(SwipePagerTest, IgnoresWheelsInertiaAndBusyNotches)
{
    struct Case { const char* name; std::function<void(NotchState&)> setup; ScrollInput event; };
    // Each case breaks one condition for a touchpad swipe. The first gives a dx but is not
    // precise, so that dx must not count as finger travel.
    const Case cases[] = {
        {"notchedWheel", {}, {-60, 0, false, false, ScrollInput::Began}},
        {"momentum", {}, {-60, 0, true, true, ScrollInput::None}},
        {"contentHidden", [](NotchState& s) { s.setContentVisible(false); }, {-60, 0, true, false, ScrollInput::Began}},
        {"snapping", [](NotchState& s) { s.setSnapActive(true); }, {-60, 0, true, false, ScrollInput::Began}},
        {"searching", [](NotchState& s) { s.setSearching(true); }, {-60, 0, true, false, ScrollInput::Began}},
    };
    for (const Case& c : cases) {
        // A new state for each case, because the flags set by one setup would otherwise block the
        // next.
        NotchState state(NotchState::Style::pill, QSizeF(120, 32), 1, 4);
        state.setContentVisible(true);
        if (c.setup)
            c.setup(state);
        SwipePager pager(state, &m_owner);
        pager.handleScroll(c.event);
        // Six events of -60 make 360, more than three times the swipe distance, so a case that was
        // not ignored would show.
        for (int i = 0; i < 5; ++i)
            pager.handleScroll({-60, 0, c.event.precise, c.event.momentum, ScrollInput::Changed});
        EXPECT_EQ(state.swipeOffset(), 0) << c.name;
        EXPECT_EQ(state.page(), NotchPage::music) << c.name;
        EXPECT_EQ(pager.swipeAccum(), 0) << c.name;
    }
}

TEST_F(SwipePagerTest, LocksTheAxisOnTheFirstClearEvent)
{
    begin(1, 0.4); // too small to tell
    EXPECT_FALSE(m_pager.swipeAxis());
    EXPECT_EQ(m_pager.swipeAccum(), 0);
    // The axis is horizontal when |dx| is more than 1.3 times |dy|: 1.3 × 2 = 2.6. The undecided
    // first event added nothing, so the travel is 3 and not 4.
    move(3, 2); // 3 > 2.6
    EXPECT_EQ(m_pager.swipeAxis(), SwipePager::Axis::Horizontal);
    EXPECT_EQ(m_pager.swipeAccum(), 3);

    // Here 1.3 × 2.4 = 3.12 is more than 3, so the axis is vertical although dx is the larger
    // delta.
    begin(3, 2.4);
    EXPECT_EQ(m_pager.swipeAxis(), SwipePager::Axis::Vertical);
    // 200 is well past the distance of 110 and would page if the axis could be decided again
    // within a gesture.
    move(-200, 0); // turning horizontal later changes nothing
    EXPECT_EQ(m_pager.swipeAccum(), 0);
    EXPECT_EQ(m_state.page(), NotchPage::music);
}

TEST_F(SwipePagerTest, RubberBandThenStepThenHold)
{
    begin(-55);
    // Half the distance gives 14.4, not 55: the page trails the fingers.
    EXPECT_NEAR(m_state.swipeOffset(), -14.4, kTolerance);
    EXPECT_TRUE(m_animations.empty()); // the offset follows the fingers directly
    EXPECT_TRUE(m_haptics.taps.empty());

    move(-55);
    // 55 + 55 reaches 110 exactly, and reaching the distance is enough to step.
    EXPECT_EQ(m_state.page(), NotchPage::timers);
    EXPECT_EQ(m_state.pageDirection(), 1.0);
    EXPECT_EQ(m_state.swipeOffset(), 0);
    EXPECT_EQ(m_animations, std::vector<Animation>{Animation::Swipe});
    EXPECT_EQ(patterns(), std::vector<HapticPattern>{HapticPattern::Alignment});

    m_clock.advance(0.2);
    // Long enough to page on its own. It must not be saved up either, or the page would jump when
    // the hold ends.
    move(-200); // inside the hold: swallowed
    EXPECT_EQ(m_pager.swipeAccum(), 0);
    EXPECT_EQ(m_state.swipeOffset(), 0);
    // 0.2 + 0.03 = 0.23 seconds since the step, just past the hold of 0.22.
    m_clock.advance(0.03);
    move(30); // the way back
    // Travel counts from zero after the hold, and the axis is still locked from the first event,
    // as the fingers never lifted.
    EXPECT_EQ(m_pager.swipeAccum(), 30);
    EXPECT_GT(m_state.swipeOffset(), 0);

    end();
    // Lifting the fingers with an offset left over animates it back to zero and clears the axis.
    EXPECT_EQ(m_animations, (std::vector<Animation>{Animation::Swipe, Animation::Settle}));
    EXPECT_EQ(m_state.swipeOffset(), 0);
    EXPECT_FALSE(m_pager.swipeAxis());
}

TEST_F(SwipePagerTest, TheLastPageStretchesAndBumpsOnce)
{
    m_state.go(NotchPage::mirror);
    begin(-30);
    move(-36); // |accum| 66 = 0.6 × 110
    // With no page beyond, 66 of travel moves the page only 7.6, about half of what 55 gave
    // between pages.
    EXPECT_NEAR(m_state.swipeOffset(), -7.6, kTolerance);
    EXPECT_EQ(patterns(), std::vector<HapticPattern>{HapticPattern::Generic});
    for (int i = 0; i < 20; ++i)
        move(-40);
    EXPECT_EQ(m_state.page(), NotchPage::mirror);
    // 66 + 20 × 40 = 866 of travel, yet the offset only nears 12 and the bump is not repeated.
    EXPECT_GT(m_state.swipeOffset(), -12);
    EXPECT_LT(m_state.swipeOffset(), -11.9);
    EXPECT_EQ(m_haptics.taps.size(), 1u);

    // The next gesture may bump again.
    begin(-70);
    // 70 passes the threshold of 66 in a single event.
    EXPECT_EQ(m_haptics.taps.size(), 2u);
}

TEST_F(SwipePagerTest, PreferencesShapeTheGesture)
{
    struct Case {
        const char* name;
        std::function<void(Prefs&)> prefs;
        NotchPage from;
        double dx;       // per event, three events
        NotchPage to;
        size_t taps;
    };
    // With the distance at 40, three events of 14 make 42 and step, while three of 13 make 39 and
    // do not. At the default 110, three of 40 make 120, so the step falls on the third event.
    const Case cases[] = {
        // A distance below 40 behaves as 40.
        {"shortDistanceStepsAt40", [](Prefs& p) { p.setSwipeDistance(20); }, NotchPage::files, -14, NotchPage::windows, 1},
        {"shortDistanceNotBefore40", [](Prefs& p) { p.setSwipeDistance(20); }, NotchPage::files, -13, NotchPage::files, 0},
        {"reverseGoesBack", [](Prefs& p) { p.setReverseSwipe(true); }, NotchPage::files, -40, NotchPage::agents, 1},
        {"positiveGoesBack", {}, NotchPage::files, 40, NotchPage::agents, 1},
        {"hapticsOffStillPages", [](Prefs& p) { p.setHaptics(false); }, NotchPage::files, -40, NotchPage::windows, 0},
    };
    for (const Case& c : cases) {
        resetPrefs();
        if (c.prefs)
            c.prefs(Prefs::shared());
        m_state.go(c.from);
        m_haptics.taps.clear();
        // The three events share one gesture, so their travel adds up.
        begin(c.dx);
        move(c.dx);
        move(c.dx);
        EXPECT_EQ(m_state.page(), c.to) << c.name;
        EXPECT_EQ(m_haptics.taps.size(), c.taps) << c.name;
        end();
        // Lets the hold of this case's step run out; otherwise the next case's events would be
        // swallowed.
        m_clock.advance(1);
    }
}

TEST_F(SwipePagerTest, EdgeBumpWithAShortDistance)
{
    Prefs::shared().setSwipeDistance(20);
    m_state.go(NotchPage::mirror);
    begin(-23);
    // The bump threshold uses the raised distance too: 0.6 × 20 = 12 would already have bumped at
    // 23.
    EXPECT_TRUE(m_haptics.taps.empty());
    move(-1); // 24 = 0.6 × 40
    EXPECT_EQ(m_haptics.taps.size(), 1u);
}

TEST_F(SwipePagerTest, NegativeHoldMeansNoHold)
{
    Prefs::shared().setSwipeHold(-1);
    begin(-110);
    EXPECT_EQ(m_state.page(), NotchPage::timers);
    // The same gesture goes on and the clock has not moved, so even the shortest hold would
    // swallow this event.
    move(-110);
    EXPECT_EQ(m_state.page(), NotchPage::calendar);
}

TEST_F(SwipePagerTest, EventsWithoutPhasesMakeGesturesOfTheirOwn)
{
    // X11 touchpads report no phases: a quiet gap ends the gesture and settles the offset.
    m_state.go(NotchPage::mirror);
    const ScrollInput step{-40, 0, true, false, ScrollInput::None};
    m_pager.handleScroll(step);
    m_pager.handleScroll(step);
    // 40 + 40 = 80 passes 66 on the second event. The last page is used so that the travel shows
    // as bumps and offset, without a page change.
    EXPECT_EQ(m_haptics.taps.size(), 1u);
    EXPECT_LT(m_state.swipeOffset(), 0);

    // Advancing by exactly the gap is enough; no further event is needed to settle.
    m_clock.advance(SwipePager::kGestureGap);
    EXPECT_EQ(m_state.swipeOffset(), 0);
    EXPECT_EQ(m_animations, std::vector<Animation>{Animation::Settle});

    m_pager.handleScroll(step); // a new gesture: the axis is decided again, the bump may repeat
    m_pager.handleScroll(step);
    EXPECT_EQ(m_haptics.taps.size(), 2u);
}

TEST_F(SwipePagerTest, AWheelPagesOncePerNotch)
{
    // Wheel turns travel in wheelX and wheelY, 120 to a notch, and leave dx and dy alone.
    const auto wheel = [](double x, double y, bool shift = false) {
        ScrollInput in;
        in.precise = false;
        in.wheelX = x;
        in.wheelY = y;
        in.shift = shift;
        return in;
    };
    // The horizontal wheel: right (negative) goes on, left goes back; each notch is one page.
    m_pager.handleScroll(wheel(-120, 0));
    EXPECT_EQ(m_state.page(), NotchPage::timers);
    m_pager.handleScroll(wheel(-120, 0));
    EXPECT_EQ(m_state.page(), NotchPage::calendar);
    m_pager.handleScroll(wheel(120, 0));
    EXPECT_EQ(m_state.page(), NotchPage::timers);
    EXPECT_EQ(patterns(), (std::vector<HapticPattern>{HapticPattern::Alignment, HapticPattern::Alignment,
                                                      HapticPattern::Alignment}));
    EXPECT_EQ(m_animations, (std::vector<Animation>{Animation::Swipe, Animation::Swipe, Animation::Swipe}));
    // A wheel steps straight to the next page, with no rubber band before it.
    EXPECT_EQ(m_state.swipeOffset(), 0);

    // The vertical wheel pages only with Shift held; without it the page scrolls.
    m_pager.handleScroll(wheel(0, -120));
    EXPECT_EQ(m_state.page(), NotchPage::timers);
    m_pager.handleScroll(wheel(0, -120, true));
    EXPECT_EQ(m_state.page(), NotchPage::calendar);

    // A high-resolution wheel sends parts of a notch: one page per whole notch, and a turn
    // back starts counting afresh.
    for (int i = 0; i < 3; ++i)
        m_pager.handleScroll(wheel(-30, 0));
    // 3 × 30 = 90, short of the 120 of a whole notch; the next 30 completes it.
    EXPECT_EQ(m_state.page(), NotchPage::calendar);
    m_pager.handleScroll(wheel(-30, 0));
    EXPECT_EQ(m_state.page(), NotchPage::agents);
    m_pager.handleScroll(wheel(-90, 0));
    m_pager.handleScroll(wheel(60, 0));
    m_pager.handleScroll(wheel(-60, 0));
    // No run in one direction reaches 120 here: 90 forward, 60 back, 60 forward.
    EXPECT_EQ(m_state.page(), NotchPage::agents);

    // No hold between notches: a quick spin pages as many times as it has notches.
    for (int i = 0; i < 3; ++i)
        m_pager.handleScroll(wheel(-120, 0));
    // From agents through files and windows to stats: three notches, three pages, with the clock
    // standing still.
    EXPECT_EQ(m_state.page(), NotchPage::stats);

    // At the last page the wheel only bumps.
    m_state.go(NotchPage::mirror);
    m_haptics.taps.clear();
    m_pager.handleScroll(wheel(-120, 0));
    EXPECT_EQ(m_state.page(), NotchPage::mirror);
    EXPECT_EQ(patterns(), std::vector<HapticPattern>{HapticPattern::Generic});

    // Reverse swiping turns the wheel around as well.
    Prefs::shared().setReverseSwipe(true);
    m_pager.handleScroll(wheel(120, 0));
    // Reversed, a positive turn goes forward, and nothing follows the last page.
    EXPECT_EQ(m_state.page(), NotchPage::mirror);
    m_pager.handleScroll(wheel(-120, 0));
    EXPECT_EQ(m_state.page(), NotchPage::stats);

    // Nothing pages while the content is hidden, a window is snapped or search shows.
    m_state.setSearching(true);
    m_pager.handleScroll(wheel(-120, 0));
    // Reversing is still on, so this notch would go back to windows if search did not block it.
    EXPECT_EQ(m_state.page(), NotchPage::stats);
}

TEST_F(SwipePagerTest, WheelEventsTranslate)
{
    const QPointF at(10, 10);
    // The pixel and angle deltas differ on purpose: dx and dy must come from the pixels, whose
    // presence marks the event as precise.
    QWheelEvent touchpad(at, at, QPoint(-12, 3), QPoint(-90, 22), Qt::NoButton, Qt::NoModifier, Qt::ScrollBegin, false);
    const ScrollInput in = ScrollInput::from(touchpad);
    EXPECT_EQ(in.dx, -12);
    EXPECT_EQ(in.dy, 3);
    EXPECT_TRUE(in.precise);
    EXPECT_EQ(in.phase, unsigned(ScrollInput::Began));

    // Without a pixel delta the event counts as a wheel, and its angle delta goes to wheelX and
    // wheelY.
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_FALSE(ScrollInput::from(wheel).precise);
    EXPECT_EQ(ScrollInput::from(wheel).wheelY, 120);
    EXPECT_FALSE(ScrollInput::from(wheel).shift);
    QWheelEvent sideways(at, at, QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    EXPECT_EQ(ScrollInput::from(sideways).wheelX, -120);
    EXPECT_TRUE(ScrollInput::from(sideways).shift);
    QWheelEvent coasting(at, at, QPoint(-4, 0), QPoint(-30, 0), Qt::NoButton, Qt::NoModifier, Qt::ScrollMomentum, false);
    EXPECT_TRUE(ScrollInput::from(coasting).momentum);
}

// --- haptics ---------------------------------------------------------------------------------

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::shared().setHaptics(true); }
    void TearDown() override { Prefs::shared().setHaptics(true); }
    Testing::FakeClock m_clock;
    FakeHaptics m_haptics;
};

using Taps = std::vector<std::pair<HapticPattern, double>>;

TEST_F(HapticsTest, HoverTapsTwiceAndChecksThePreferenceEachTime)
{
    Haptics::hover();
    m_clock.advance(1);
    // The second tap follows 0.08 seconds after the first, once the clock is advanced.
    EXPECT_EQ(m_haptics.taps, (Taps{{HapticPattern::Alignment, 0}, {HapticPattern::Generic, 0.08}}));

    m_haptics.taps.clear();
    Haptics::hover();
    Prefs::shared().setHaptics(false);
    m_clock.advance(1);
    // This hover starts at time 1. Its second tap, due at 1.08, finds haptics off and is dropped.
    EXPECT_EQ(m_haptics.taps, (Taps{{HapticPattern::Alignment, 1}}));
}

TEST_F(HapticsTest, LimitBumpsTwiceEvenIfTurnedOffBetween)
{
    // Unlike hover, the preference is read once at the call, so the tap at 0.09 still plays.
    Haptics::limit();
    Prefs::shared().setHaptics(false);
    m_clock.advance(1);
    EXPECT_EQ(m_haptics.taps, (Taps{{HapticPattern::Generic, 0}, {HapticPattern::Generic, 0.09}}));

    m_haptics.taps.clear();
    Haptics::limit();
    Haptics::detent(HapticPattern::Alignment);
    Haptics::hover();
    m_clock.advance(1);
    // With haptics off from the start, none of the three plays even a first tap.
    EXPECT_TRUE(m_haptics.taps.empty());
}

} // namespace
