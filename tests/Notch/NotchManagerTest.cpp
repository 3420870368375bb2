/*
 * Drives a NotchManager over two fake side-by-side displays and checks which notches it makes,
 * when it replaces them, and how it hands them input. A test sets preferences and screens, starts
 * the manager, then moves time on with the fixture's clock, so delays are checked by stepping just
 * short of them and then just past. Results are read from the controllers' state and from the log
 * lines a rebuild leaves behind. Controller pointers hold good until the next rebuild, so tests
 * fetch them again after one.
 */
#include "Notch/NotchManager.h"
#include "Notch/NotchController.h"
#include "Notch/NotchPanel.h"
#include "Platform/Log.h"
#include "SurfaceFixture.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QWheelEvent>

#include <memory>

namespace {

// Pending Qt events run first, so that anything still queued is in the log before it is counted.
// The bool from contains() adds 0 or 1, so a line counts once however often it holds the text.
int rebuildLines(const Log& log)
{
    QCoreApplication::processEvents();
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(QStringLiteral("Notch on "));
    return n;
}

// Walks the log from its newest line back and cuts off whatever precedes the marker, which lets
// tests compare the whole remaining text. Without a match the result is an empty string.
QString lastRebuildLine(const Log& log)
{
    QCoreApplication::processEvents();
    const QStringList lines = log.lines();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (const qsizetype at = it->indexOf(QStringLiteral("Notch on ")); at >= 0)
            return it->mid(at);
    }
    return {};
}

class NotchManagerTest : public SurfaceFixture {
protected:
    void SetUp() override
    {
        // A spans x 0 to 1919 and B 1920 to 3839, so the pointer at x = 10 starts on A.
        screens.setScreens({plainScreen({0, 0, 1920, 1080}, "A"), plainScreen({1920, 0, 1920, 1080}, "B")});
        screens.setPointer({10, 500});
    }
    void start()
    {
        manager = std::make_unique<NotchManager>(collaborators(false));
        // The lambda reads dragCount at the time of the call, so a test can change the count after
        // the start and the manager sees the new value.
        manager->setDragCounter([this] { return dragCount; });
        manager->start();
        // Gives the first notches time to appear; the rebuild test relies on this when it expects
        // appeared() straight after start().
        clock.advance(0.1);
    }

    quint64 dragCount = 0;
    // Members of this class are destroyed before those of the base fixture, so the manager goes
    // before the clock, screens and preferences it was built from.
    std::unique_ptr<NotchManager> manager;
};

TEST_F(NotchManagerTest, ScreensAndDisplayPreferencesChooseTheNotches)
{
    prefs.setShowOnAllDisplays(false);
    start();
    ASSERT_EQ(manager->controllers().size(), 1);
    EXPECT_EQ(manager->controllers().first()->screen().name, "A");
    screens.setPointer({2500, 500}); // on a screen without a notch
    // x = 2500 lies on B, which has no notch, so the manager falls back to the one on A.
    EXPECT_EQ(manager->active(), manager->controllers().first());

    prefs.setShowOnAllDisplays(true);
    EXPECT_EQ(manager->controllers().size(), 1); // on the next turn
    // A preference change is not applied inside the setter. Advancing by zero runs the work that
    // is already due, and the second notch exists after that.
    clock.advance(0);
    ASSERT_EQ(manager->controllers().size(), 2);
    // The pointer is still at x = 2500, so the new notch on B takes over as the active one.
    EXPECT_EQ(manager->active(), manager->controllers().at(1));
    EXPECT_EQ(manager->controller(QPointF(100, 100)), manager->controllers().at(0));

    prefs.setNotchHidden(true);
    clock.advance(0);
    EXPECT_TRUE(manager->controllers().isEmpty());
    EXPECT_EQ(manager->active(), nullptr);
    manager->toggleSearch(); // the floating panel; nothing to open
}

// The launch compiles the view ahead on the engine's loader thread: notches made while that
// is still under way get their views all the same, and the early component ends up ready.
TEST_F(NotchManagerTest, ViewsAreMadeWhileTheViewIsStillCompilingAhead)
{
    prefs.setShowOnAllDisplays(true);
    QQmlComponent ahead(&views.engine(), NotchController::rootViewUrl(), QQmlComponent::Asynchronous);
    EXPECT_TRUE(ahead.isLoading()) << "compiled before it was asked for";
    manager = std::make_unique<NotchManager>(collaborators());
    manager->start();
    ASSERT_EQ(manager->controllers().size(), 2);
    // The views are checked before the test runs the event loop again, so they must exist by the
    // time start() returns.
    for (NotchController* notch : manager->controllers())
        EXPECT_NE(notch->rootView(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ahead.isReady()) << ahead.errorString().toStdString();
}

TEST_F(NotchManagerTest, ScreenChangesRebuildOnce300msAfterTheLastAndLogTheStyles)
{
    start();
    // start() may log rebuilds of its own, so later counts are compared with this baseline.
    const int before = rebuildLines(log);
    const QList<Platform::ScreenInfo> cutoutFirst = {
        Testing::FakeScreens::withCutout("built-in", {0, 0, 1512, 982}, 32, 663, 663),
        plainScreen({1512, 0, 1920, 1080}, "external")};
    screens.setScreens(cutoutFirst);
    clock.advance(0.2);
    screens.setScreens(cutoutFirst);
    // The second change restarts the wait: 0.49 s after the first change but 0.29 s after the
    // second, nothing has been rebuilt. The next 0.02 s brings it to 0.31 s and the single rebuild
    // happens.
    clock.advance(0.29);
    EXPECT_EQ(rebuildLines(log), before);
    clock.advance(0.02);
    EXPECT_EQ(rebuildLines(log), before + 1);
    EXPECT_EQ(lastRebuildLine(log), "Notch on 1 display(s): notch");
    clock.advance(1);
    EXPECT_EQ(rebuildLines(log), before + 1);

    prefs.setShowOnAllDisplays(true);
    // Preference changes skip the 300 ms wait that screen changes have.
    clock.advance(0);
    EXPECT_EQ(lastRebuildLine(log), "Notch on 2 display(s): notch, pill");
    EXPECT_EQ(rebuildLines(log), before + 2);
}

TEST_F(NotchManagerTest, RebuildRetiresOldNotchesAndFadesInNewOnes)
{
    start();
    // A QPointer turns null when its object is deleted, which is how the end of the old controller
    // is observed.
    QPointer<NotchController> old = manager->controllers().first();
    EXPECT_TRUE(old->state().appeared());
    manager->rebuild();
    EXPECT_FALSE(old->state().appeared());
    NotchController* fresh = manager->controllers().first();
    EXPECT_FALSE(fresh->state().appeared());
    // Measured from rebuild(), the new notch appears between 0.17 and 0.19 s, and the old
    // controller is deleted between 0.19 and 0.24 s, so the two overlap for a moment.
    clock.advance(0.17);
    EXPECT_FALSE(fresh->state().appeared());
    clock.advance(0.02);
    EXPECT_TRUE(fresh->state().appeared());
    EXPECT_FALSE(old.isNull());
    clock.advance(0.05);
    EXPECT_TRUE(old.isNull());
}

TEST_F(NotchManagerTest, OpenNotchWhileHiddenOpensOnceTheNotchesAreBack)
{
    prefs.setNotchHidden(true);
    start();
    ASSERT_TRUE(manager->controllers().isEmpty());
    // What the menu's "Open Notch" does: show the notch again, then open it.
    prefs.setNotchHidden(false);
    // No controller exists yet at this point, so the manager has to keep the page and the sticky
    // flag until the rebuild below.
    manager->openActive(NotchPage::music, true);
    clock.advance(0);
    ASSERT_EQ(manager->controllers().size(), 1);
    NotchController* c = manager->controllers().first();
    EXPECT_TRUE(c->state().isOpen());
    EXPECT_TRUE(c->isSticky());
    clock.advance(0.2);
    EXPECT_TRUE(c->state().contentVisible());
}

TEST_F(NotchManagerTest, PointerMovesReachEveryNotchAndFileDragsOnlyTheOneUnderThePointer)
{
    prefs.setShowOnAllDisplays(true);
    start();
    NotchController* a = manager->controllers().at(0);
    NotchController* b = manager->controllers().at(1);
    const QPoint onA = a->outlineScreenRect(a->state().closedSize()).center().toPoint();
    emit monitor.pointerMoved(onA, false);
    EXPECT_TRUE(a->state().hovering());
    EXPECT_FALSE(b->state().hovering());

    // A drag that puts nothing on offer (a window move) is ordinary movement.
    emit monitor.leftMouseDown(onA);
    // dragCount is still 0, as it was at the press, so this move with the button held simply ends
    // the hover.
    emit monitor.pointerMoved(QPoint(10, 900), true);
    EXPECT_FALSE(a->state().hovering());

    // A file drag: the offer changed since the button went down.
    dragCount = 7;
    const QPoint inZoneA = a->fileDropZone().center().toPoint();
    screens.setPointer(inZoneA);
    emit monitor.pointerMoved(inZoneA, true);
    EXPECT_TRUE(a->state().fileDragNearby());
    EXPECT_TRUE(a->state().isOpen());
    EXPECT_FALSE(b->state().isOpen());
    // Released over the open notch: it stays open and the flag clears 0.4 s later.
    const QPoint onOpenA = a->shapeScreenRect().center().toPoint();
    screens.setPointer(onOpenA);
    emit monitor.leftMouseUp(onOpenA);
    clock.advance(0.39);
    EXPECT_TRUE(a->state().fileDragNearby());
    clock.advance(0.02);
    EXPECT_FALSE(a->state().fileDragNearby());
    EXPECT_TRUE(a->state().isOpen());
}

TEST_F(NotchManagerTest, ScrollGoesToTheNotchWhosePanelGotIt)
{
    prefs.setShowOnAllDisplays(true);
    start();
    NotchController* a = manager->controllers().at(0);
    NotchController* b = manager->controllers().at(1);
    a->open(NotchPage::music);
    b->open(NotchPage::music);
    clock.advance(0.2);
    const QPointF local(400, 100);
    for (int i = 0; i < 6; ++i) {
        // Six steps of -30 pixels add up to -180, enough to turn one page. The fixture's pointer
        // stays on A throughout, so it is the panel receiving the event that decides which notch
        // scrolls.
        QWheelEvent e(local, b->panel().mapToGlobal(local), QPoint(-30, 0), QPoint(-30 * 8, 0), Qt::NoButton,
                      Qt::NoModifier, i == 0 ? Qt::ScrollBegin : Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(&b->panel(), &e);
    }
    EXPECT_EQ(b->state().page(), NotchPage::timers);
    EXPECT_EQ(a->state().page(), NotchPage::music);
}

TEST_F(NotchManagerTest, ClosedBandValuesReachEveryNotch)
{
    prefs.setShowOnAllDisplays(true);
    start();
    manager->rebuild(); // the new notches have not appeared yet
    const auto toast = NotchToast::capsLock(true);
    manager->flash(toast);
    for (NotchController* c : manager->controllers()) {
        EXPECT_EQ(c->state().closed(), NotchState::Closed::toast);
        EXPECT_EQ(c->state().toast(), std::optional(toast));
        EXPECT_TRUE(c->state().earOverride().has_value());
    }
    clock.advance(0.2);
    for (NotchController* c : manager->controllers())
        EXPECT_TRUE(c->state().appeared());
    // Together with the 0.2 s above this makes 1.5 s since the flash, by which time the toast and
    // its ear override are gone.
    clock.advance(1.3);
    for (NotchController* c : manager->controllers()) {
        EXPECT_EQ(c->state().closed(), NotchState::Closed::idle);
        EXPECT_EQ(c->motion(), SpringAnimator::Hover);
        EXPECT_FALSE(c->state().toast().has_value());
        EXPECT_FALSE(c->state().earOverride().has_value());
    }
    manager->nudge();
    manager->nudge();
    // The nudge is a running count rather than a flag, so two calls in a row remain
    // distinguishable.
    for (NotchController* c : manager->controllers())
        EXPECT_EQ(c->state().nudge(), 2);
}

} // namespace

namespace {

// Reports that it could not start, standing in for a platform without global pointer events.
class NoGlobalInput final : public Platform::EventMonitor {
public:
    bool start() override { return false; }
    void stop() override { }
    bool isRunning() const override { return false; }
};

TEST_F(NotchManagerTest, WithoutGlobalInputItSaysWhatNeedsX11AndKeepsTheNotches)
{
    NoGlobalInput none;
    const auto said = [this] {
        QCoreApplication::processEvents();
        int n = 0;
        for (const QString& line : log.lines())
            n += line.contains(QStringLiteral("need X11"));
        return n;
    };
    const int before = said();
    NotchManager::Collaborators parts = collaborators(false);
    // The collaborators are listed by position, with the monitor swapped for the one that fails to
    // start; the order must match the struct's fields.
    manager = std::make_unique<NotchManager>(
        NotchManager::Collaborators{parts.clock, parts.prefs, parts.screens, none, parts.haptics, parts.measurer,
                                    parts.search, parts.music, parts.timers, parts.calendar, parts.agents});
    manager->start();
    clock.advance(0.1);
    EXPECT_EQ(said(), before + 1);
    ASSERT_EQ(manager->controllers().size(), 1);
    manager->openActive(NotchPage::timers, true);
    clock.advance(0.2);
    EXPECT_TRUE(manager->controllers().first()->state().contentVisible());
}

} // namespace
