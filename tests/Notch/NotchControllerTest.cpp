/*
 * Checks one notch controller on fake screens: its geometry, its opening and closing steps, and
 * its answers to pointer, file drag and drop. The tests feed it pointer positions directly and
 * move the fake clock past each delay. Opening takes effect at once but shows the content about
 * 0.11 s later; closing hides the content at once and collapses about 0.08 s later. Many checks
 * therefore advance by slightly less and then slightly more than a step, or well past it when only
 * the end state matters.
 */
#include "Notch/NotchController.h"
#include "Notch/NotchPanel.h"
#include "Notch/PageLabels.h"
#include "SurfaceFixture.h"

#include <QSignalSpy>

#include <memory>

namespace {

using Closed = NotchState::Closed;

class NotchControllerTest : public SurfaceFixture {
protected:
    // Builds a controller for one screen. An empty list of screens means that this screen is the
    // only one; the list matters because the automatic style can depend on the other screens.
    std::unique_ptr<NotchController> make(Platform::ScreenInfo screen = plainScreen(),
                                          DisplayStyle forced = DisplayStyle::auto_,
                                          QList<Platform::ScreenInfo> all = {})
    {
        if (all.isEmpty())
            all = {screen};
        return std::make_unique<NotchController>(screen, forced, all, context(false));
    }
    /// A point inside the closed band of `c`.
    static QPointF onBand(const NotchController& c) { return c.outlineScreenRect(c.state().closedSize()).center(); }
    // Below the panel, which reaches 440 down from the top of the screen, so this point is outside
    // both the open shape and the band.
    static constexpr QPointF kFarAway{100, 700};
};

TEST_F(NotchControllerTest, StyleAndCoreSizeFollowTheCutoutAndTheForcedStyle)
{
    // 663 taken from each side of 1512 leaves a cut-out 186 wide, the base width expected of the
    // automatic notch below.
    const auto cutout = Testing::FakeScreens::withCutout("built-in", {0, 0, 1512, 982}, 32, 663, 663);
    const auto plain = plainScreen({1512, 0, 1920, 1080}, "external");
    struct Case {
        const char* name;
        Platform::ScreenInfo screen;
        DisplayStyle forced;
        QList<Platform::ScreenInfo> all;
        QString style;
        QSizeF base;
        double margin;
    };
    // A forced style wins over the screen's own shape. A pill on a cut-out screen gets a top
    // margin of 36, the 32 of the cut-out plus the 4 a pill has elsewhere.
    const Case cases[] = {
        {"cut-out, auto", cutout, DisplayStyle::auto_, {cutout, plain}, "notch", {186, 32}, 0},
        {"plain beside a cut-out", plain, DisplayStyle::auto_, {cutout, plain}, "pill", {120, 32}, 4},
        {"plain alone", plain, DisplayStyle::auto_, {plain}, "pill", {120, 32}, 4},
        {"plain forced notch", plain, DisplayStyle::notch, {plain}, "notch", {185, 32}, 0},
        {"cut-out forced pill", cutout, DisplayStyle::pill, {cutout}, "pill", {120, 32}, 36},
    };
    for (const Case& c : cases) {
        auto controller = make(c.screen, c.forced, c.all);
        const NotchState& s = controller->state();
        EXPECT_EQ(NotchState::toString(s.style()), c.style) << c.name;
        EXPECT_EQ(s.baseSize(), c.base) << c.name;
        EXPECT_EQ(s.topMargin(), c.margin) << c.name;
    }
}

TEST_F(NotchControllerTest, GeometryIsCentredAtTheTopOfTheScreen)
{
    // The screen starts at x 1920, so a result that left out the screen's own offset would fail.
    auto c = make(plainScreen({1920, 0, 1920, 1080}));
    // Centred: (1920 - 800) / 2 = 560.
    EXPECT_EQ(c->panelFrame(), QRect(1920 + 560, 0, 800, 440));
    // Closed idle pill: 120 × 32 at the top margin of 4.
    EXPECT_EQ(c->shapeScreenRect(), QRectF(1920 + 900, 4, 120, 32));
    // The band spans 900 to 1020 across and 4 to 36 down. The hover area adds 6 at each side and 4
    // below, and starts 4 above the screen's edge, so a pointer pushed against the top still
    // counts.
    EXPECT_EQ(c->hoverRect(), QRectF(QPointF(1920 + 894, -4), QPointF(1920 + 1026, 40)));
    // Drop zone: (60, margin, 680 × 240), grown 40 sideways and 60 up and down.
    EXPECT_EQ(c->fileDropZone(), QRectF(QPointF(1920 + 560 + 20, -56), QPointF(1920 + 560 + 780, 304)));
    c->open(NotchPage::music);
    // Opening gives the full size at once, before the content shows: (1920 - 460) / 2 = 730.
    EXPECT_EQ(c->shapeScreenRect(), QRectF(1920 + 730, 4, 460, 230));
    // The point is 30 right of and 96 below the shape's corner. The result is a further 28 and 65
    // less, so local points count from inside the shape, not from its corner.
    EXPECT_EQ(c->snapLocalPoint({1920 + 760, 100}), QPointF(2, 31));
}

TEST_F(NotchControllerTest, OpenShowsTheContentAfterItsStepAndCloseCollapsesAfterItsStep)
{
    auto c = make();
    NotchState& s = c->state();
    c->open(NotchPage::timers);
    EXPECT_TRUE(s.isOpen());
    EXPECT_FALSE(s.contentVisible());
    EXPECT_EQ(s.page(), NotchPage::timers);
    EXPECT_FALSE(c->panel().ignoresMouseEvents());
    // Just short of the 0.11 s step; the next advance reaches 0.111 s.
    clock.advance(0.109);
    EXPECT_FALSE(s.contentVisible());
    clock.advance(0.002);
    EXPECT_TRUE(s.contentVisible());

    c->close();
    c->close(); // a second close adds nothing
    EXPECT_FALSE(s.contentVisible());
    // During the collapse step the notch still counts as open. isClosing() tells the two apart,
    // and the panel already lets the mouse through.
    EXPECT_TRUE(s.isOpen());
    EXPECT_TRUE(c->isClosing());
    EXPECT_TRUE(c->panel().ignoresMouseEvents());
    clock.advance(0.079);
    EXPECT_TRUE(s.isOpen());
    clock.advance(0.002);
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(c->isClosing());
    // Nothing is left waiting, so the second close did not schedule another collapse.
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(NotchControllerTest, AnOpenDuringTheCollapseStepKeepsTheNotchOpen)
{
    auto c = make();
    NotchState& s = c->state();
    c->open();
    clock.advance(0.2);
    c->close();
    // Still inside the 0.08 s collapse step, so the notch has not shut when it is opened again.
    clock.advance(0.05);
    c->open();
    clock.advance(0);
    EXPECT_TRUE(s.contentVisible()); // at once, no second 0.11 s
    // Well past the time the collapse was due. Had the second open not cancelled it, the notch
    // would shut here.
    clock.advance(1);
    EXPECT_TRUE(s.isOpen());
    EXPECT_TRUE(s.contentVisible());
}

TEST_F(NotchControllerTest, HoverGrowsTheBandAndOpensAfterTheHoverDelay)
{
    // Two delays show that the preference is followed and not a fixed time.
    for (double delay : {0.25, 0.6}) {
        prefs.setHoverDelay(delay);
        auto c = make();
        NotchState& s = c->state();
        // The recorder is shared by both rounds, so taps of the first would be counted in the
        // second.
        haptics.taps.clear();
        // The fake screen's pointer is put where the move event says it is, so that both sources
        // agree.
        screens.setPointer(onBand(*c).toPoint());
        c->mouseMoved(onBand(*c));
        c->mouseMoved(onBand(*c) + QPointF(1, 0));
        EXPECT_TRUE(s.hovering());
        EXPECT_EQ(haptics.taps.size(), 1u); // the first of the hover pair
        EXPECT_FALSE(c->panel().ignoresMouseEvents());
        clock.advance(delay - 0.01);
        EXPECT_FALSE(s.isOpen()) << delay;
        clock.advance(0.02);
        EXPECT_TRUE(s.isOpen()) << delay;
        // Opening ends the hover state. A hover-open is not sticky, so leaving the notch may close
        // it.
        EXPECT_FALSE(s.hovering());
        EXPECT_FALSE(c->isSticky());
    }
}

TEST_F(NotchControllerTest, LeavingBeforeTheDelayNeverOpens)
{
    auto c = make();
    NotchState& s = c->state();
    c->mouseMoved(onBand(*c));
    clock.advance(0.1);
    screens.setPointer(kFarAway.toPoint());
    c->mouseMoved(kFarAway);
    EXPECT_FALSE(s.hovering());
    EXPECT_TRUE(c->panel().ignoresMouseEvents());
    // Long enough for the abandoned hover-open to fire if leaving had not cancelled it.
    clock.advance(1);
    EXPECT_FALSE(s.isOpen());
}

TEST_F(NotchControllerTest, TheBandKindDecidesWhatHoverDoes)
{
    {
        auto c = make();
        // An event band ignores the hover altogether: no growth, no tap and no opening.
        c->state().setClosed(Closed::event);
        screens.setPointer(onBand(*c).toPoint());
        c->mouseMoved(onBand(*c));
        clock.advance(1);
        EXPECT_FALSE(c->state().hovering());
        EXPECT_FALSE(c->state().isOpen());
        EXPECT_TRUE(haptics.taps.empty());
    }
    {
        auto c = make();
        // An agent band opens on the agents page instead of the page shown otherwise.
        c->state().setClosed(Closed::agent);
        screens.setPointer(onBand(*c).toPoint());
        c->mouseMoved(onBand(*c));
        clock.advance(1);
        EXPECT_TRUE(c->state().isOpen());
        EXPECT_EQ(c->state().page(), NotchPage::agents);
    }
}

TEST_F(NotchControllerTest, PointerRulesOfTheOpenNotch)
{
    // A plain open closes when the pointer is elsewhere.
    auto plainOpen = make();
    plainOpen->open();
    clock.advance(0.2);
    plainOpen->mouseMoved(kFarAway);
    // Covers the collapse step of 0.08 s, so the close started by the move has finished.
    clock.advance(0.1);
    EXPECT_FALSE(plainOpen->state().isOpen());

    // A sticky open waits until the pointer has been over it once.
    auto sticky = make();
    // The second argument makes the open sticky. It lets a notch that opened by itself stay up
    // while the pointer is still elsewhere.
    sticky->open(NotchPage::agents, true);
    clock.advance(0.2);
    sticky->mouseMoved(kFarAway);
    clock.advance(0.1);
    EXPECT_TRUE(sticky->state().isOpen());
    sticky->mouseMoved(sticky->shapeScreenRect().center());
    EXPECT_TRUE(sticky->hoveredSinceOpen());
    sticky->mouseMoved(kFarAway);
    clock.advance(0.1);
    EXPECT_FALSE(sticky->state().isOpen());

    // Search and a window drag for snapping hold it open.
    auto searching = make();
    searching->openSearch();
    clock.advance(0.2);
    // Over the notch once and away again, the path that closed the sticky one above; here search
    // alone keeps it open.
    searching->mouseMoved(searching->shapeScreenRect().center());
    searching->mouseMoved(kFarAway);
    clock.advance(0.1);
    EXPECT_TRUE(searching->state().isOpen());
    // An explicit close still works during a search and ends it.
    searching->close();
    clock.advance(0.1);
    EXPECT_FALSE(searching->state().searching());

    auto snapping = make();
    snapping->open();
    snapping->state().setSnapActive(true);
    snapping->mouseMoved(kFarAway);
    clock.advance(0.2);
    EXPECT_TRUE(snapping->state().isOpen());
}

TEST_F(NotchControllerTest, AHoverOpenIsNotRepeatedUntilThePointerLeaves)
{
    auto c = make();
    screens.setPointer(onBand(*c).toPoint());
    c->mouseMoved(onBand(*c));
    c->open(); // opened by other means while the hover-open waits
    clock.advance(0.2);
    c->close();
    clock.advance(0.1);
    // The pointer has not left the band since the first hover, so this move must not start a new
    // delay. Otherwise the notch would reopen right after being closed under a resting pointer.
    c->mouseMoved(onBand(*c));
    clock.advance(1);
    EXPECT_FALSE(c->state().isOpen());
    // Leaving makes the hover-open available again, and the next move onto the band starts the
    // delay afresh.
    c->mouseMoved(kFarAway);
    c->mouseMoved(onBand(*c));
    clock.advance(1);
    EXPECT_TRUE(c->state().isOpen());
}

TEST_F(NotchControllerTest, ADropShowsTheFilesPageWithoutOpening)
{
    auto c = make();
    QSignalSpy dropped(c.get(), &NotchController::filesDropped);
    // A local file and a web link, to show that both kinds reach the signal unchanged and in
    // order.
    const QList<QUrl> urls{QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.org/b")};
    c->dropFiles(urls);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].value<QList<QUrl>>(), urls);
    EXPECT_EQ(c->state().page(), NotchPage::files);
    EXPECT_FALSE(c->state().isOpen());
}

TEST_F(NotchControllerTest, FileDragZoneOpensOnTheFilesPage)
{
    auto c = make();
    NotchState& s = c->state();
    const QRectF zone = c->fileDropZone();
    // Entering the zone opens the notch at once, with no hover delay.
    c->fileDragMoved(zone.topLeft() + QPointF(1, 1));
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.page(), NotchPage::files);
    EXPECT_TRUE(s.fileDragNearby());
    EXPECT_FALSE(c->panel().ignoresMouseEvents());
    clock.advance(0.2);

    // Outside the zone the nearby flag clears, but the drag itself does not close the notch; that
    // is left to the pointer rules.
    c->fileDragMoved(zone.bottomRight() + QPointF(5, 5));
    EXPECT_FALSE(s.fileDragNearby());
    EXPECT_TRUE(s.isOpen());
    // While files hover nearby the pointer rules keep it open; after that it closes.
    c->fileDragMoved(zone.center());
    c->mouseMoved(kFarAway);
    clock.advance(0.2);
    EXPECT_TRUE(s.isOpen());
    // Cleared by hand, because a pointer move leaves this flag as it is. With it gone, the same
    // far move closes the notch.
    s.setFileDragNearby(false);
    c->mouseMoved(kFarAway);
    clock.advance(0.2);
    EXPECT_FALSE(s.isOpen());

    // An open notch on another page switches to files.
    c->open(NotchPage::music);
    clock.advance(0.2);
    c->fileDragMoved(zone.center());
    EXPECT_EQ(s.page(), NotchPage::files);
}

TEST_F(NotchControllerTest, RadiiFollowStyleOpenStateAndBandKind)
{
    // Only the height of the cut-out varies, since the closed bottom radius follows it: 8 at a
    // height of 32 and 10 at 37.
    const auto cutout = [](double h) { return Testing::FakeScreens::withCutout("c", {0, 0, 1512, 982}, h, 663, 663); };
    auto notch32 = make(cutout(32));
    EXPECT_EQ(notch32->topRadius(), 6);
    EXPECT_EQ(notch32->bottomRadius(), 8);
    EXPECT_EQ(make(cutout(37))->bottomRadius(), 10);
    // Set on the state directly; the radii are worked out on each call, so the next check sees the
    // new band kind.
    notch32->state().setClosed(Closed::music);
    EXPECT_EQ(notch32->bottomRadius(), 12);
    notch32->open();
    EXPECT_EQ(notch32->topRadius(), 14);
    EXPECT_EQ(notch32->bottomRadius(), 32);

    auto pill = make();
    EXPECT_EQ(pill->topRadius(), 0);
    // Half of the idle height of 32, which makes the ends of the pill fully round.
    EXPECT_EQ(pill->bottomRadius(), 16);
    pill->state().setClosed(Closed::event);
    EXPECT_EQ(pill->bottomRadius(), 20);
    pill->state().setClosed(Closed::music);
    // Compared with the size the state reports, so the check holds whatever height the music band
    // has.
    EXPECT_EQ(pill->bottomRadius(), pill->state().closedSize().height() * 0.5);
    pill->open();
    EXPECT_EQ(pill->bottomRadius(), 32);
}

TEST_F(NotchControllerTest, HeaderNamesEveryPage)
{
    const std::pair<const char*, const char*> expected[] = {
        {"music", "Music"}, {"timers", "Timer"},    {"calendar", "Calendar"}, {"agents", "Agents"},
        {"files", "Files"}, {"windows", "Windows"}, {"stats", "System"},      {"mirror", "Camera"},
    };
    for (const auto& [page, title] : expected) {
        EXPECT_EQ(PageLabels::title(page), title);
        EXPECT_FALSE(PageLabels::symbol(page).isEmpty()) << page;
    }
    // An unknown page name gives an empty title.
    EXPECT_EQ(PageLabels::title("nope"), "");
}

} // namespace

namespace {

TEST_F(NotchControllerTest, ALaterPresetCountOfTheWindowsPageMovesOnThePageSpring)
{
    auto c = make();
    // Leaves the hover spring as the current motion, so that finding the page spring below can
    // only come from the change of count.
    c->animate(SpringAnimator::Hover, [] {});
    QSignalSpy widths(&c->state(), &NotchState::sizesChanged);
    c->changeWindowPresetCount(3);
    EXPECT_EQ(c->state().windowPresetCount(), 3);
    EXPECT_EQ(c->motion(), SpringAnimator::Page);
    EXPECT_EQ(widths.count(), 1) << "the open windows page's width follows the count";
}

} // namespace
