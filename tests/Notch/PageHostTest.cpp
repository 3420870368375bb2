/*
 * Tests how the notch's root view hosts its pages: when a page is built, which view it gets, and
 * what replaces or hides it. Each test builds a NotchController on a plain screen, drives it
 * through its state or its open and setPage calls, then finds QML items by object name and reads
 * their properties. Two kinds of time are involved. Animations move only when the test steps the
 * fixture's clock, while background loading needs the real event loop, so some waits have to do
 * both.
 */
#include "FakeWindowManager.h"
#include "Features/Windows/WindowService.h"
#include "Notch/NotchController.h"
#include "Notch/PageLabels.h"
#include "SurfaceFixture.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// The clock, context, stores and screen used by the tests come from SurfaceFixture. settle() gives
// up after 5.0 on the animation clock, so expecting it to be false claims that something did not
// happen during that whole span.
class PageHostTest : public SurfaceFixture {
protected:
    // Springs and page transitions step on animation time, with the state's own timing.
    bool settle(const std::function<bool()>& done) { return stepper.stepUntil(done, 5.0); }

    // Bound to the fixture's clock, so stepping it and advancing the clock directly move the same
    // time.
    Testing::AnimationStepper stepper{&clock};
};

// Null means either that no loader has this name or that its page is not loaded yet. A page that
// is returned may still be hidden, so visibility needs its own check.
QQuickItem* pageItem(NotchController& c, const QString& page)
{
    auto* loader = c.rootView()->findChild<QQuickItem*>("page-" + page);
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

TEST_F(PageHostTest, PagesShowTheirOwnViewOrTheirTitleAsAnEmptyState)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    ASSERT_NE(c.rootView(), nullptr);
    c.open(NotchPage::music);
    clock.advance(0.2);
    QQuickItem* music = nullptr;
    // The assignment inside the condition keeps the item that ended the wait for the checks that
    // follow.
    ASSERT_TRUE(settle([&] { return (music = pageItem(c, "music")) != nullptr; }));
    EXPECT_TRUE(music->property("notchState").isValid()); // the music page's own view
    // Only the empty state has a title property, so its absence shows that the page's own view was
    // loaded.
    EXPECT_FALSE(music->property("title").isValid());

    c.setPage(NotchPage::agents);
    QQuickItem* agents = nullptr;
    ASSERT_TRUE(settle([&] { return (agents = pageItem(c, "agents")) != nullptr; }));
    EXPECT_TRUE(agents->property("page").isValid()); // the agents page's own view
    EXPECT_FALSE(agents->property("title").isValid());

    auto* title = c.rootView()->findChild<QQuickItem*>("bandTitle");
    ASSERT_NE(title, nullptr);
    // The text is read from the title's current item, not by searching the whole band, where an
    // outgoing title could be found instead.
    auto* current = title->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->findChild<QQuickItem*>("titleText")->property("text").toString(), "Agents");
}

TEST_F(PageHostTest, ThePageIsBuiltAtTheFirstHoverAndKept)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    ASSERT_NE(c.rootView(), nullptr);
    // At rest nothing of the page is built (nor the search view).
    EXPECT_FALSE(settle([&] { return pageItem(c, "music") != nullptr; }));
    EXPECT_EQ(c.rootView()->findChild<QQuickItem*>("searchView"), nullptr);
    // The header is made in the background without any hover.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.rootView()->findChild<QQuickItem*>("bandTitle") != nullptr; }, 5000));

    // Hovering builds it before the panel opens. It is incubated in the background, which
    // the event loop runs in real time, not on the animation clock.
    c.state().setHovering(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll moves the animation clock by one frame of 16 ms, while qWaitFor runs the
            // event loop and counts its 5000 ms in real time.
            stepper.step(0.016);
            return pageItem(c, "music") != nullptr;
        },
        5000));
    // Hovering may prepare the page but must not open the panel by itself.
    EXPECT_FALSE(c.state().isOpen());
    c.state().setHovering(false);

    c.open(NotchPage::music);
    clock.advance(0.2);
    QQuickItem* music = nullptr;
    ASSERT_TRUE(settle([&] { return (music = pageItem(c, "music")) != nullptr && music->isVisible(); }));
    c.close();
    clock.advance(0.5);
    // Compares with the item seen while open, so both dropping the page and building a new one
    // after the close would end the wait and fail the test.
    EXPECT_FALSE(settle([&] { return pageItem(c, "music") != music; }));
}

TEST_F(PageHostTest, APromptOpensTheClosedPanelOnTheAgentsPageShowingIt)
{
    struct Row {
        const char* name;
        bool hoveredBefore; // another page built at an earlier hover
    };
    // Each row gets a new controller, but the agent store is shared by both, so a row has to clean
    // up what it simulates.
    for (const Row& row : {Row{"no page built yet", false}, Row{"another page built", true}}) {
        SCOPED_TRACE(row.name);
        NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
        ASSERT_NE(c.rootView(), nullptr);
        // Stands in for the wiring that opens the panel on request, and must be in place before
        // the prompt is simulated. With the controller as context, the connection ends when the
        // row's controller is destroyed.
        QObject::connect(&agents, &AgentStore::openPageRequested, &c, [&](NotchPage page) { c.open(page, true); });
        // A page loaded in the background arrives through the event loop in real time.
        const auto waitFor = [&](const std::function<bool()>& done) {
            return QTest::qWaitFor(
                [&] {
                    stepper.step(0.016);
                    return done();
                },
                5000);
        };
        if (row.hoveredBefore) {
            c.state().setHovering(true);
            ASSERT_TRUE(waitFor([&] { return pageItem(c, "music") != nullptr; }));
            c.state().setHovering(false);
        }
        // If the agents page were already selected, the check that the prompt switches to it would
        // prove nothing.
        ASSERT_NE(c.state().page(), NotchPage::agents);

        auto* transition = c.rootView()->findChild<QQuickItem*>("pageTransition");
        ASSERT_NE(transition, nullptr);
        // The open is checked right after this call without any wait, so the request has to arrive
        // synchronously.
        agents.simulate("permission");
        ASSERT_TRUE(c.state().isOpen());
        // The header, made in the background after the start, is there at once when an open
        // comes first.
        auto* title = c.rootView()->findChild<QQuickItem*>("bandTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(c.state().page(), NotchPage::agents);
        // Changed while the content was hidden: neither the page nor its title moves under the
        // content's materialise.
        EXPECT_FALSE(transition->property("transitioning").toBool());
        EXPECT_FALSE(title->property("transitioning").toBool());
        QQuickItem* page = nullptr;
        // A page can exist before it is visible, and the content can still be hidden after that,
        // so the form is inspected only once all three conditions hold.
        ASSERT_TRUE(waitFor([&] {
            return (page = pageItem(c, "agents")) != nullptr && page->isVisible() && c.state().contentVisible();
        }));
        auto* form = page->findChild<QQuickItem*>("approvalForm");
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(page->findChild<QQuickItem*>("approvalHeadline")->property("text").toString().isEmpty());

        // A page asked for in the open panel is there at once, never an empty frame, and
        // slides in under a new title.
        c.setPage(NotchPage::music);
        // There is no wait after setPage, so the page has to be created within the call, also in
        // the row that never hovered.
        EXPECT_NE(pageItem(c, "music"), nullptr);
        EXPECT_TRUE(transition->property("transitioning").toBool());
        EXPECT_TRUE(title->property("transitioning").toBool());
        // Takes the prompt away so that the next row starts without one.
        agents.clearSimulation();
    }
}

TEST_F(PageHostTest, EveryPageEntryLoadsItsOwnViewWithItsLabels)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    ASSERT_NE(c.rootView(), nullptr);
    c.open(NotchPage::music);
    clock.advance(0.2);
    auto* title = c.rootView()->findChild<QQuickItem*>("bandTitle");
    auto* transition = c.rootView()->findChild<QQuickItem*>("pageTransition");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(transition, nullptr);
    // Goes through the full list of pages, so a newly added page is tested without a change here
    // and fails until it has a view, a symbol and a title.
    for (NotchPage page : NotchPages::allCases()) {
        const QString raw = NotchPages::toString(page);
        SCOPED_TRACE(raw.toStdString());
        c.setPage(page);
        QQuickItem* view = nullptr;
        // Each page arrives before the next one is asked for.
        ASSERT_TRUE(settle(
            [&] { return (view = pageItem(c, raw)) != nullptr && !transition->property("transitioning").toBool(); }));
        EXPECT_FALSE(view->property("title").isValid()); // not the empty state
        EXPECT_FALSE(PageLabels::symbol(raw).isEmpty());
        if (page == NotchPage::music) {
            // Compares addresses: the page must be given this controller's state object itself,
            // not another one.
            EXPECT_EQ(view->property("notchState").value<QObject*>(), &c.state());
        }
        if (page == NotchPage::windows) {
            // The page reaches the notch's state and its settings tab through the host.
            EXPECT_EQ(view->property("state").value<QObject*>(), &c.state());
            // The spy has to exist before the signal is emitted. The signal is invoked by name, as
            // the view's C++ type is unknown here, and its arrival is checked without waiting.
            QSignalSpy settings(&c, &NotchController::settingsRequested);
            QMetaObject::invokeMethod(view, "settingsRequested");
            ASSERT_EQ(settings.size(), 1);
            EXPECT_EQ(settings.at(0).at(0).toString(), "permissions");
        }
        EXPECT_TRUE(settle([&] {
            // The current item may be missing for a moment, so it is tested before its text is
            // read.
            auto* current = title->property("currentItem").value<QQuickItem*>();
            return current && current->findChild<QQuickItem*>("titleText")->property("text") == PageLabels::title(raw);
        }));
    }
    // The order must match too, not just the set of names.
    EXPECT_EQ(PageLabels::pages(), NotchPages::toStrings(NotchPages::allCases()));
    // An unknown name gives empty text, so it is not echoed back as if it were a label.
    EXPECT_TRUE(PageLabels::source("nothing").isEmpty());
    EXPECT_TRUE(PageLabels::title("nothing").isEmpty());
}

TEST_F(PageHostTest, SearchReplacesTheColumnAndSnappingReplacesThePage)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    ASSERT_NE(c.rootView(), nullptr);
    c.open(NotchPage::music);
    clock.advance(0.2);
    // Looks the item up on every call because the picker and the search view come and go, and a
    // stored pointer could outlive its item. Null means that the item does not exist.
    const auto find = [&](const char* name) { return c.rootView()->findChild<QQuickItem*>(name); };
    const auto titleText = [&] {
        auto* current = find("bandTitle")->property("currentItem").value<QQuickItem*>();
        return current ? current->findChild<QQuickItem*>("titleText")->property("text").toString() : QString();
    };
    // The page must be loaded first, because its visibility is read below without a null check.
    ASSERT_TRUE(settle([&] { return pageItem(c, "music") != nullptr; }));
    EXPECT_EQ(find("searchView"), nullptr);

    // A window dragged onto the notch: the picker takes the page's place under a Windows title.
    c.state().setSnapActive(true);
    ASSERT_TRUE(settle([&] { return find("snapPicker") && titleText() == "Windows"; }));
    // The page is hidden but stays loaded while the picker has its place.
    EXPECT_FALSE(pageItem(c, "music")->isVisible());
    c.state().setSnapActive(false);
    // The picker must be gone altogether, not just hidden, and the title must have changed back.
    ASSERT_TRUE(settle([&] { return !find("snapPicker") && titleText() == "Music"; }));

    c.state().setSearching(true);
    QQuickItem* search = nullptr;
    ASSERT_TRUE(settle([&] { return (search = find("searchView")) && search->isVisible(); }));
    // Searching hides the title band but keeps it alive, whereas the search view itself is removed
    // when searching ends.
    EXPECT_FALSE(find("bandTitle")->isVisible());
    c.state().setSearching(false);
    EXPECT_TRUE(settle([&] { return !find("searchView") && find("bandTitle")->isVisible(); }));
}

TEST_F(PageHostTest, DropsAndTheContextMenuAnswerOnlyInsideTheOutline)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    ASSERT_NE(c.rootView(), nullptr);
    c.open(NotchPage::music);
    clock.advance(0.2);
    auto* surface = c.rootView()->findChild<QQuickItem*>("surface");
    ASSERT_NE(surface, nullptr);
    // Let the springs reach the open size with its 32-point bottom corners.
    ASSERT_TRUE(settle([&] {
        return std::abs(surface->width() - c.state().openSize().width()) < 0.5
            && std::abs(surface->height() - c.state().openSize().height()) < 0.5;
    }));
    // Measured only after the springs have settled, because the points below are placed relative
    // to these sizes.
    const double w = surface->width();
    const double h = surface->height();
    for (const char* name : {"dropArea", "contextArea"}) {
        SCOPED_TRACE(name);
        auto* area = c.rootView()->findChild<QQuickItem*>(name);
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->contains({w / 2, h / 2}));
        EXPECT_TRUE(area->contains({w / 2, h - 2}));
        // With a radius of 32 the corner's centre lies 32 in from both edges. This point is 30
        // away from it in each direction, about 42 in all, and so outside the curve although
        // inside the bounding rectangle.
        EXPECT_FALSE(area->contains({2, h - 2})); // the rounded bottom-left corner
        EXPECT_FALSE(area->contains({w - 2, h - 2})); // and the bottom-right one
    }
}

TEST_F(PageHostTest, BeforeItAppearsTheSurfaceIsHiddenAndShrunkAboutItsTopCentre)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    ASSERT_NE(c.rootView(), nullptr);
    auto* surface = c.rootView()->findChild<QQuickItem*>("surface");
    ASSERT_NE(surface, nullptr);
    ASSERT_FALSE(c.state().appeared());
    // Maps to the scene so that the scale is included; the item's own width and height do not
    // change when it is scaled.
    const auto shown = [&] { return surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height())); };
    // One short step lets the starting values take effect before they are read.
    stepper.step(0.05);
    EXPECT_EQ(surface->opacity(), 0);
    const QRectF small = shown();
    // Width and height shrink by different factors, so a surface 200 wide and 50 high would show
    // as 40 by 20.
    EXPECT_NEAR(small.width(), 0.2 * surface->width(), 0.5);
    EXPECT_NEAR(small.height(), 0.4 * surface->height(), 0.5);
    EXPECT_NEAR(small.center().x(), 400, 0.5);
    // The top edge has to stay in place. Scaling about the middle of the item instead would move
    // it down by 0.3 of the height.
    EXPECT_NEAR(small.top(), surface->y(), 0.5);

    c.state().setAppeared(true);
    // A spring approaches its end value gradually, so the wait accepts an opacity just below 1 and
    // a width within half a unit.
    ASSERT_TRUE(
        settle([&] { return surface->opacity() > 0.999 && std::abs(shown().width() - surface->width()) < 0.5; }));
    EXPECT_NEAR(shown().height(), surface->height(), 0.5);
}

TEST_F(PageHostTest, ALaterChangeOfTheWindowsPagesPresetCountGoesThroughThePageSpring)
{
    // The window manager and the service are declared before the controller, so they outlive it,
    // and the service is provided before the controller is built.
    Testing::FakeWindowManager wm;
    WindowService windows{wm, clock};
    views.provide(windows);
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()}, context());
    c.open(NotchPage::windows);
    clock.advance(0.2);
    ASSERT_TRUE(settle([&] { return pageItem(c, "windows") != nullptr; }));
    // Without windows there are no presets, which makes the later count a real change.
    EXPECT_EQ(c.state().windowPresetCount(), 0);
    // Sets the current motion to something other than Page, so the final check can pass only if
    // the refresh itself chose the page spring.
    c.animate(SpringAnimator::Hover, [] {});

    wm.add(Testing::FakeWindowManager::shown(7, 107, "Editor", {700, 400, 500, 300}));
    windows.refresh({0, 0, 1920, 1080});
    // Read without stepping the clock: the single window added above must raise the count from 0
    // to 2 during the refresh.
    EXPECT_EQ(c.state().windowPresetCount(), 2);
    EXPECT_EQ(c.motion(), SpringAnimator::Page);
}

} // namespace
