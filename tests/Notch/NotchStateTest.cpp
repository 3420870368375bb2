/*
 * Checks the geometry and state rules of NotchState for its two styles, notch and pill. Each
 * fixture test builds a state on temporary preferences, drives it through page moves, setters and
 * preference writes, and then compares direction, ear width, closed and open sizes, insets, header
 * layout or change signals with worked values. Two parameterized suites carry the size tables for
 * the closed band and the open panel. The last test binds a QML object to the state, so that
 * property names, raw strings and change notification are exercised together from the view's side.
 */
#include "Notch/NotchState.h"
#include "Base/Prefs.h"

#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using Style = NotchState::Style;
using Closed = NotchState::Closed;

// The base size of most notch rows. Its 185 width returns as the header gap, and its 32 height
// lies below the 40 header, so taller bases of 38, 44 or 50 are written out where height matters.
const QSizeF kCutout(185, 32);
// The pill's base size. Its width is the idle closed width, but the open header uses a gap of 16
// instead of these 120 points.
const QSizeF kPill(120, 32);

// Each test starts from the default preferences the rules read.
class NotchStateTest : public ::testing::Test {
protected:
    // Takes a prefix of the case order, so a test picks a page count without naming pages. Zero
    // gives an empty list, and mid() stops at the list's end if n is larger.
    static QList<NotchPage> firstPages(int n) { return NotchPages::allCases().mid(0, n); }

    // The caller owns the state. It keeps reacting to the fixture's preferences after
    // construction, so it must be destroyed before them; a local in a test body is, because the
    // fixture outlives the body.
    std::unique_ptr<NotchState> makeState(Style style, QSizeF base)
    {
        // The fourth argument follows the style, 4 for a pill and 0 for a notch, so a test can't
        // pair a style with the other one's value.
        return std::make_unique<NotchState>(style, base, 1, style == Style::pill ? 4 : 0, prefs());
    }
    // Hands out a reference to the same object the states were built on, so writing through it
    // after makeState() reaches a living state as well.
    Prefs& prefs() { return m_prefs.prefs; }

    // GoogleTest builds a new fixture for each test and each parameter row, so a preference
    // written in one can't change the sizes expected in another.
    Testing::TempPrefs m_prefs;
};

// --- pages -----------------------------------------------------------------------------------

TEST_F(NotchStateTest, GoFollowsTheCaseOrderAndSetsTheDirectionFirst)
{
    // The state opens on the music page, which the first go() below relies on to be a move to the
    // current page.
    auto s = makeState(Style::notch, kCutout);
    // Reading the direction inside the pageChanged handler is what proves the order. If go()
    // changed the page first, the handler would record the previous direction and the pairs would
    // differ.
    std::vector<std::pair<double, NotchPage>> seen; // direction as seen by page observers
    QObject::connect(s.get(), &NotchState::pageChanged, [&] { seen.emplace_back(s->pageDirection(), s->page()); });
    QSignalSpy directions(s.get(), &NotchState::pageDirectionChanged);

    // Checked apart from the real moves: a go() to the current page must touch neither the page
    // nor the direction, or a view could start a transition with nothing to show.
    s->go(NotchPage::music); // the current page: nothing at all
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(directions.count(), 0);

    // Stats comes after music in case order, so this gives 1; going back to music gives -1; mirror
    // comes after music again and gives 1.
    s->go(NotchPage::stats);
    s->go(NotchPage::music);
    s->go(NotchPage::mirror);
    const std::vector<std::pair<double, NotchPage>> want{
        {1.0, NotchPage::stats}, {-1.0, NotchPage::music}, {1.0, NotchPage::mirror}};
    EXPECT_EQ(seen, want);
}

// step() and canStep() work on positions in the list passed in, not on the case order that go()
// uses. The list here reverses two pages so that the two orders disagree.
TEST_F(NotchStateTest, StepFollowsTheGivenOrder)
{
    auto s = makeState(Style::pill, kPill);
    const QList<NotchPage> pages{NotchPage::stats, NotchPage::music};
    // Puts the state at index 0 of the list. From there +1 reaches index 1, while -1 and +2 would
    // land on -1 and 2, both outside a list of two.
    s->go(NotchPage::stats);

    EXPECT_TRUE(s->canStep(1, pages));
    EXPECT_FALSE(s->canStep(-1, pages));
    EXPECT_FALSE(s->canStep(2, pages));
    // Moves to music. A go() between the same two pages would set the direction to -1, so step()
    // has to take its direction from the sign of the step.
    s->step(1, pages);
    EXPECT_EQ(s->page(), NotchPage::music);
    EXPECT_EQ(s->pageDirection(), 1.0); // forward in the list, although backward in case order

    // Music is at index 1, the last one, so the step neither wraps round to stats nor changes the
    // page.
    s->step(1, pages); // past the end: nothing
    EXPECT_EQ(s->page(), NotchPage::music);

    // A page missing from the list can step nowhere.
    s->go(NotchPage::files);
    // Created after the move to files, so that move isn't counted and any signal seen must come
    // from step().
    QSignalSpy changes(s.get(), &NotchState::pageChanged);
    EXPECT_FALSE(s->canStep(1, pages));
    EXPECT_FALSE(s->canStep(-1, pages));
    // A lookup that fails commonly yields index -1, and adding 1 to it would look like a valid
    // step to the first page. The checks in both directions guard against that.
    s->step(-1, pages);
    EXPECT_EQ(changes.count(), 0);
}

// --- closed band -----------------------------------------------------------------------------

struct ClosedCase {
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    Style style;
    QSizeF base;
    Closed closed;
    // Hovering adds 16 to the width and 3 to the height: the idle notch goes from 197 x 32 to 213
    // x 35. The idle pill is the exception in height and grows by 2, from 32 to 34.
    bool hovering = false;
    // Decides the ear while the closed state is toast: 64 for a level, 56 for battery, 76 for
    // unlocked and 90 for caps lock. With no toast set, the ear falls back to 90 as well.
    std::optional<NotchToast> toast = {};
    // Replaces the computed ear for timer and agent, as in 55 on the notch timer and 20 on the
    // agent pill. Music and idle ignore it and keep 42 and 0.
    std::optional<double> earOverride = {};
    // On the notch, video widens the music ear from 42 to 52. A pill playing a movie stays at 40,
    // so the extra belongs to the notch style.
    QString mediaKind = QStringLiteral("music");
    // Matched by exact case: "panel" turns a level toast into the wide panel, while "Panel" leaves
    // the compact band of 325 x 32. A battery toast stays compact even with "panel".
    QString hudStyle = QStringLiteral("compact");
    // Has no default although the fields above do, so a positional row must spell out everything
    // before it. A row that stopped early would silently expect an ear of 0.
    double ear;
    // On a notch the width is base + 2 ears + 12, so an agent gives 185 + 198 + 12 = 395. A pill
    // with ears gives 2 ears + 28, so 110 makes 248, but at least 150: ears of 40 would make 108
    // and are raised to 150.
    QSizeF size;
    // Stays false unless a level toast meets the "panel" style; the two rows where that happens
    // pass true. In them the band grows by 48 in height, 32 to 80 on the notch.
    bool hudPanel = false;
};

// Takes its preferences and makeState() from the fixture and GetParam() from the interface.
// TestWithParam would not do here, since it brings in a second ::testing::Test base.
class ClosedBand : public NotchStateTest, public ::testing::WithParamInterface<ClosedCase> { };

TEST_P(ClosedBand, EarAndSize)
{
    const ClosedCase& c = GetParam();
    // Written before the state is built, so the state is created with the style under test already
    // in place.
    prefs().setHudStyle(c.hudStyle);
    auto s = makeState(c.style, c.base);
    // The inputs are set one after another and the results read only at the end, so a row
    // describes the final combination and not the sizes passed on the way.
    s->setClosed(c.closed);
    s->setHovering(c.hovering);
    s->setToast(c.toast);
    s->setEarOverride(c.earOverride);
    s->setMediaKind(c.mediaKind);
    // Exact comparison of doubles is fine for these rows, because the expected values are whole
    // numbers that a double holds exactly.
    EXPECT_EQ(s->earWidth(), c.ear);
    EXPECT_EQ(s->closedSize(), c.size);
    EXPECT_EQ(s->hudPanel(), c.hudPanel);
}

// Shared by the level rows, so that they differ just in style, hover and HUD style, and a
// difference in size can't come from the toast.
const NotchToast kLevel = NotchToast::level(NotchToast::LevelKind::volume, 0.5, false);
const QString kPanel = QStringLiteral("panel");

// The event rows add a card of 60 to the height: 32 + 60 = 92 on the notch, and 95 on the hovered
// pill. The card also widens the pill, whose ears of 70 alone would give 168: the expected 376 is
// 360 plus the hover's 16. The level panel is 460 wide plus the notch's 12, so 472, or plus the
// pill's hover, so 476.
INSTANTIATE_TEST_SUITE_P(NotchState, ClosedBand,
                         ::testing::Values(ClosedCase{"notchIdle",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::idle,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      0,
                                                      {197, 32}},
                                           ClosedCase{"notchIdleHovered",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::idle,
                                                      true,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      0,
                                                      {213, 35}},
                                           ClosedCase{"pillIdle",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::idle,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      0,
                                                      {120, 32}},
                                           ClosedCase{"pillIdleHoveredLiftsTwo",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::idle,
                                                      true,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      0,
                                                      {136, 34}},
                                           ClosedCase{"pillAgent",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::agent,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      110,
                                                      {248, 32}},
                                           ClosedCase{"pillAgentHovered",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::agent,
                                                      true,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      110,
                                                      {264, 35}},
                                           ClosedCase{"notchAgent",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::agent,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      99,
                                                      {395, 32}},
                                           ClosedCase{"notchMusicVideo",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::music,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("video"),
                                                      QStringLiteral("compact"),
                                                      52,
                                                      {301, 32}},
                                           ClosedCase{"pillMusicMovieHasNoBonus",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::music,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("movie"),
                                                      QStringLiteral("compact"),
                                                      40,
                                                      {150, 32}},
                                           ClosedCase{"pillTimer",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::timer,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      40,
                                                      {150, 32}},
                                           ClosedCase{"notchEventAddsTheCard",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::event,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      70,
                                                      {337, 92}},
                                           ClosedCase{"pillEventHovered",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::event,
                                                      true,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      70,
                                                      {376, 95}},
                                           ClosedCase{"notchLevelPanel",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::toast,
                                                      false,
                                                      kLevel,
                                                      {},
                                                      QStringLiteral("music"),
                                                      kPanel,
                                                      64,
                                                      {472, 80},
                                                      true},
                                           ClosedCase{"pillLevelPanelHovered",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::toast,
                                                      true,
                                                      kLevel,
                                                      {},
                                                      QStringLiteral("music"),
                                                      kPanel,
                                                      64,
                                                      {476, 83},
                                                      true},
                                           ClosedCase{"notchLevelCompact",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::toast,
                                                      false,
                                                      kLevel,
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("Panel"),
                                                      64,
                                                      {325, 32}},
                                           ClosedCase{"batteryToastNotPanel",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::toast,
                                                      false,
                                                      NotchToast::battery(12),
                                                      {},
                                                      QStringLiteral("music"),
                                                      kPanel,
                                                      56,
                                                      {309, 32}},
                                           ClosedCase{"pillUnlocked",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::toast,
                                                      false,
                                                      NotchToast::unlocked(),
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      76,
                                                      {180, 32}},
                                           ClosedCase{"pillOtherToast",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::toast,
                                                      false,
                                                      NotchToast::capsLock(true),
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      90,
                                                      {208, 32}},
                                           ClosedCase{"toastKindMissing",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::toast,
                                                      false,
                                                      {},
                                                      {},
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      90,
                                                      {377, 32}},
                                           ClosedCase{"overrideIgnoredForMusic",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::music,
                                                      false,
                                                      {},
                                                      55.0,
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      42,
                                                      {281, 32}},
                                           ClosedCase{"overrideIgnoredForIdle",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::idle,
                                                      false,
                                                      {},
                                                      55.0,
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      0,
                                                      {197, 32}},
                                           ClosedCase{"overrideUsedForTimer",
                                                      Style::notch,
                                                      kCutout,
                                                      Closed::timer,
                                                      false,
                                                      {},
                                                      55.0,
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      55,
                                                      {307, 32}},
                                           ClosedCase{"overrideUsedForAgentPill",
                                                      Style::pill,
                                                      kPill,
                                                      Closed::agent,
                                                      false,
                                                      {},
                                                      20.0,
                                                      QStringLiteral("music"),
                                                      QStringLiteral("compact"),
                                                      20,
                                                      {150, 32}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- open panel ------------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    Style style;
    QSizeF base;
    NotchPage page;
    QSizeF size;
    // Extra state for the row, applied to the finished NotchState. Left empty, the row tests the
    // plain page.
    std::function<void(NotchState&)> setup = {};
    // Matters where the header's minimum width exceeds the page's own width. Rows that leave it
    // out are measured with 8 pages, not with the default preferences.
    int pageCount = 8;
};

// Combines the preference fixture with parameter access in the same way as ClosedBand.
class OpenPanel : public NotchStateTest, public ::testing::WithParamInterface<OpenCase> { };

TEST_P(OpenPanel, OpenSize)
{
    const OpenCase& c = GetParam();
    // Fixes the number of pages before the size is read, because the page list feeds the minimum
    // body width.
    prefs().setPages(firstPages(c.pageCount));
    auto s = makeState(c.style, c.base);
    // The page is made current before the setup runs, so flags such as lyrics or a running timer
    // act on the page the row names.
    s->go(c.page);
    // Calling an empty std::function throws std::bad_function_call, and rows without a setup hold
    // an empty one.
    if (c.setup)
        c.setup(*s);
    EXPECT_EQ(s->openSize(), c.size);
}

// Builds a setup step for a number of window presets. Up to four leave the page at 460, five widen
// it to 550 and six to 652; with nine the notch is 680, which is 652 + 28, so the width is held
// there.
auto presets(int n)
{
    // Captured by value, since the lambda is stored in the table and runs long after this function
    // has returned.
    return [n](NotchState& s) { s.setWindowPresetCount(n); };
}
// Turns searching on and gives the panel height the search asks for. On a notch a cutout taller
// than 40 adds its excess: 112 with a 44 cutout becomes 116.
auto searching(double height)
{
    return [height](NotchState& s) {
        s.setSearching(true);
        s.setSearchHeight(height);
    };
}
// Lyrics enlarge the music page from 460 x 230 to 602 x 240.
const auto kLyrics = [](NotchState& s) { s.setLyricsOpen(true); };
// A running timer shrinks the timers page of the pill from 602 x 219 to 392 x 116.
const auto kTimerRunning = [](NotchState& s) { s.setTimerRunning(true); };
// Snapping replaces the page's size whatever page is open: 652 x 150 on a pill and 680 x 150 on a
// notch.
const auto kSnap = [](NotchState& s) { s.setSnapActive(true); };

// An open notch is 28 wider than a pill with the same content, as in 460 and 488 for music. The
// running timer shows the minimum: with 6 pages 392 + 28 = 420 wins over 381 + 28 = 409, but with
// 8 pages 413 + 28 = 441 wins. A search beside a 400 wide cutout grows as well, from 630 to 668.
INSTANTIATE_TEST_SUITE_P(
    NotchState, OpenPanel,
    ::testing::Values(
        OpenCase{"pillMusic", Style::pill, kPill, NotchPage::music, {460, 230}},
        OpenCase{"pillMusicLyrics", Style::pill, kPill, NotchPage::music, {602, 240}, kLyrics},
        OpenCase{"notchMusic", Style::notch, kCutout, NotchPage::music, {488, 230}},
        OpenCase{"notchTallCutoutGrowsTheBody", Style::notch, {185, 44}, NotchPage::music, {488, 234}},
        OpenCase{"pillTimerRunning", Style::pill, kPill, NotchPage::timers, {392, 116}, kTimerRunning},
        OpenCase{"notchTimerRunningSixPages", Style::notch, kCutout, NotchPage::timers, {420, 116}, kTimerRunning, 6},
        OpenCase{"notchTimerRunningEightPagesHitsTheMinimum",
                 Style::notch,
                 kCutout,
                 NotchPage::timers,
                 {441, 116},
                 kTimerRunning,
                 8},
        OpenCase{"pillTimers", Style::pill, kPill, NotchPage::timers, {602, 219}},
        OpenCase{"windowsNoPresets", Style::pill, kPill, NotchPage::windows, {460, 196}, presets(0)},
        OpenCase{"windowsFourPresets", Style::pill, kPill, NotchPage::windows, {460, 196}, presets(4)},
        OpenCase{"windowsFivePresets", Style::pill, kPill, NotchPage::windows, {550, 196}, presets(5)},
        OpenCase{"windowsSixPresets", Style::pill, kPill, NotchPage::windows, {652, 196}, presets(6)},
        OpenCase{"windowsNinePresetsHeld", Style::notch, kCutout, NotchPage::windows, {680, 196}, presets(9)},
        OpenCase{"pillStats", Style::pill, kPill, NotchPage::stats, {602, 176}},
        OpenCase{"notchCalendar", Style::notch, kCutout, NotchPage::calendar, {630, 240}},
        OpenCase{"notchSearching", Style::notch, {185, 38}, NotchPage::music, {630, 112}, searching(112)},
        OpenCase{"notchSearchingTallCutout", Style::notch, {185, 44}, NotchPage::music, {630, 116}, searching(112)},
        OpenCase{"notchSearchingWideCutout", Style::notch, {400, 32}, NotchPage::music, {668, 90}, searching(90)},
        OpenCase{"pillSearching", Style::pill, kPill, NotchPage::agents, {602, 140}, searching(140)},
        OpenCase{"pillSnap", Style::pill, kPill, NotchPage::music, {652, 150}, kSnap},
        OpenCase{"notchSnap", Style::notch, kCutout, NotchPage::music, {680, 150}, kSnap},
        OpenCase{"notchSnapTallCutout", Style::notch, {185, 44}, NotchPage::music, {680, 154}, kSnap},
        OpenCase{"searchingWinsOverSnap",
                 Style::pill,
                 kPill,
                 NotchPage::music,
                 {602, 112},
                 [](NotchState& s) {
                     // Both modes are on at once. Snapping alone would give 652 x 150, so 602 x
                     // 112 shows that searching is considered first.
                     s.setSnapActive(true);
                     // No search height is set in this row, so the 112 expected here is the
                     // state's initial search height.
                     s.setSearching(true);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The width is the header gap plus room for the page buttons. For 0, 1 and 6 pages that room is
// 196, giving 16 + 196 = 212 on the pill and 185 + 196 = 381 on the notch. Seven pages need 208,
// so 224 on the pill, and eight need 228, so 413 on the notch.
TEST_F(NotchStateTest, MinBodyWidthGrowsWithThePages)
{
    struct Case {
        Style style;
        QSizeF base;
        int pages;
        double width;
    };
    const Case cases[] = {
        {Style::pill, kPill, 0, 212}, // an empty list counts one page
        {Style::pill, kPill, 1, 212}, {Style::notch, kCutout, 6, 381},
        {Style::pill, kPill, 7, 224}, {Style::notch, kCutout, 8, 413},
    };
    // Preferences are rewritten in each round and a new state is built on them, so no width
    // carries over from the round before.
    for (const Case& c : cases) {
        prefs().setPages(firstPages(c.pages));
        EXPECT_EQ(makeState(c.style, c.base)->minBodyWidth(), c.width) << c.pages << " pages";
    }
}

TEST_F(NotchStateTest, InsetsPerPage)
{
    auto s = makeState(Style::notch, kCutout);
    // The insets with lyrics closed and no timer running. The first number is the top one, which
    // the QML test at the end reads by name.
    const std::pair<NotchPage, NotchInsets> plain[] = {
        {NotchPage::music, {20, 20, 20, 20}},   {NotchPage::timers, {8, 20, 20, 20}},
        {NotchPage::calendar, {2, 20, 12, 12}}, {NotchPage::agents, {8, 20, 20, 20}},
        {NotchPage::files, {8, 12, 12, 12}},    {NotchPage::windows, {8, 12, 12, 12}},
        {NotchPage::stats, {8, 12, 12, 12}},    {NotchPage::mirror, {8, 12, 12, 12}},
    };
    for (const auto& [page, insets] : plain)
        EXPECT_EQ(s->insets(page), insets) << NotchPages::toString(page).toStdString();
    // The overload for views takes the page's raw string and must agree with the enum version.
    EXPECT_EQ(s->insets(QStringLiteral("calendar")), (NotchInsets{2, 20, 12, 12}));
    // Names are matched by exact case. An unknown one gives default-constructed insets instead of
    // those of some other page.
    EXPECT_EQ(s->insets(QStringLiteral("Calendar")), NotchInsets{});
    // Both flags are set together, yet each affects its own page: lyrics tighten music to 12, 20,
    // 16, 16, and the running timer turns timers into 12 on all sides.
    s->setLyricsOpen(true);
    s->setTimerRunning(true);
    EXPECT_EQ(s->insets(NotchPage::music), (NotchInsets{12, 20, 16, 16}));
    EXPECT_EQ(s->insets(NotchPage::timers), (NotchInsets{12, 12, 12, 12}));
}

// --- open header -----------------------------------------------------------------------------

TEST_F(NotchStateTest, HeaderLaysOutAroundTheCutout)
{
    struct Case {
        const char* name;
        Style style;
        QSizeF base;
        std::function<void(NotchState&)> setup;
        // The gap is the cutout's width on a notch and 16 on a pill. The height is at least 40 and
        // follows a taller cutout, so 44 stays 44, but a pill's base of 50 leaves it at 40.
        double gap, side, height;
    };
    // In the last row the cutout is wider than the panel. With a snap body of 652 the formula
    // gives (652 - 40 - 700) / 2 = -44, and the side is held at 0 because a negative width can't
    // be laid out.
    const Case cases[] = {
        {"notch630", Style::notch, {185, 38}, searching(112), 185, 188.5, 40},
        {"pill602", Style::pill, kPill, searching(112), 16, 273, 40},
        {"notchTallCutout", Style::notch, {185, 44}, {}, 185, 117.5, 44},
        {"notchShortCutout", Style::notch, kCutout, {}, 185, 117.5, 40},
        {"pillTallBase", Style::pill, {120, 50}, {}, 16, 202, 40},
        {"negativeSideIsZero", Style::notch, {700, 32}, kSnap, 700, 0, 40},
    };
    for (const Case& c : cases) {
        auto s = makeState(c.style, c.base);
        // Rows with an empty setup measure the page the state starts on, music, whose body is 460:
        // (460 - 40 - 185) / 2 = 117.5.
        if (c.setup)
            c.setup(*s);
        EXPECT_EQ(s->bandGap(), c.gap) << c.name;
        EXPECT_EQ(s->bandSideWidth(), c.side) << c.name;
        EXPECT_EQ(s->bandHeight(), c.height) << c.name;
    }
}

// --- notifications ---------------------------------------------------------------------------

TEST_F(NotchStateTest, SettersNotifyOnlyOnChangeAndSizesFollowTheirInputs)
{
    auto s = makeState(Style::notch, kCutout);
    QSignalSpy hovering(s.get(), &NotchState::hoveringChanged);
    QSignalSpy sizes(s.get(), &NotchState::sizesChanged);
    s->setHovering(true);
    // The repeated value must not notify again; otherwise both counts below would be 2.
    s->setHovering(true);
    EXPECT_EQ(hovering.count(), 1);
    EXPECT_EQ(sizes.count(), 1);

    s->setAppeared(true); // not an input of any size
    EXPECT_EQ(sizes.count(), 1);

    // Neither write goes through a setter of the state, so the count of 3 shows that it listens to
    // the preferences itself: one signal for the HUD style and one for the pages. The HUD style
    // counts even though no toast is showing.
    prefs().setHudStyle(kPanel);
    prefs().setPages({NotchPage::music});
    EXPECT_EQ(sizes.count(), 3);
}

// These strings are what QML compares against, so renaming one breaks views without a compile
// error.
TEST(NotchStateNames, RawStrings)
{
    EXPECT_EQ(NotchState::toString(NotchState::Style::pill), QStringLiteral("pill"));
    EXPECT_EQ(NotchState::styleFromString(QStringLiteral("notch")), NotchState::Style::notch);
    // Parsing is case-sensitive, and an unknown name gives nullopt, leaving the fallback to the
    // caller.
    EXPECT_EQ(NotchState::styleFromString(QStringLiteral("Notch")), std::nullopt);
    const QStringList names{"idle", "music", "timer", "agent", "event", "toast"};
    // A round trip through both functions catches a pair that has come apart. value() throws on a
    // name that isn't recognised, which fails the test instead of comparing a made-up state.
    for (const QString& name : names)
        EXPECT_EQ(NotchState::toString(NotchState::closedFromString(name).value()), name);
}

} // namespace

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

TEST_F(NotchStateTest, ViewsReadTheStateByRawNames)
{
    // Declared before the engine and the view, so it is destroyed after them and no binding can
    // reach a dead state.
    auto s = makeState(Style::notch, kCutout);
    s->go(NotchPage::calendar);
    s->setClosed(Closed::agent);
    QQmlEngine engine;
    // Must come before setData(), because the imports are resolved while the document is compiled.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // A context property doesn't take ownership, so the unique_ptr still deletes the state. It is
    // set before create(), when the bindings first look up the name "notch".
    engine.rootContext()->setContextProperty(QStringLiteral("notch"), s.get());
    QQmlComponent component(&engine);
    // The summary joins style, page and closed as text, which would show numbers if the state
    // exposed plain enums. The document is given inline, so it has no URL of its own.
    component.setData(R"(
        import QtQuick
        QtObject {
            property string summary: notch.style + " " + notch.page + " " + notch.closed
            property real width: notch.openSize.width
            property real insetTop: notch.insets(notch.page).top
            property real side: notch.bandSideWidth
        }
    )",
                      QUrl());
    // create() hands the object to the caller and returns null if the document has errors, so the
    // next line prints the component's errors and stops before anything is dereferenced.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("summary").toString(), QStringLiteral("notch calendar agent"));
    // The calendar panel of the notch: 602 for the body plus 28.
    EXPECT_EQ(view->property("width").toDouble(), 630);
    EXPECT_EQ(view->property("insetTop").toDouble(), 2);

    // A single go() has to refresh all three numbers. The width follows through the notification
    // of openSize; insetTop calls a method, which has no notification, and is evaluated again
    // because its argument reads notch.page.
    s->go(NotchPage::music); // bindings follow
    EXPECT_EQ(view->property("width").toDouble(), 488);
    EXPECT_EQ(view->property("insetTop").toDouble(), 20);
    EXPECT_EQ(view->property("side").toDouble(), 117.5);
}

} // namespace
