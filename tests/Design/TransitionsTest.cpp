/*
 * Checks how panels appear and pages change, first through plain functions of progress and
 * direction and then through the QML items Materialize, PageSlide and PageTransition. The page
 * tests set properties such as key and direction on the root, advance animation time by hand, and
 * read the position and opacity of the current page. Pages already shown are watched through
 * QPointer, which turns null when its object is destroyed, so a page that is kept too long is
 * noticed.
 */
#include "Design/Transitions.h"

#include "ViewHarness.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A page transition showing "music", each page a plain white rectangle.
QByteArray pageTransition(bool reduceMotion)
{
    // Written into the scene, the flag holds from creation on. The key is set as well, so a later
    // change of key starts from a page already shown.
    return QByteArray("PageTransition {\n width: 200; height: 100\n reduceMotion: ") + (reduceMotion ? "true" : "false")
        + "\n key: \"music\"\n sourceComponent: Rectangle { color: \"white\" }\n}";
}

TEST(Transitions, MaterializeEndpoints)
{
    EXPECT_EQ(Transitions::materializeOpacity(0), 0.0);
    EXPECT_EQ(Transitions::materializeBlur(0), 12.0);
    EXPECT_DOUBLE_EQ(Transitions::materializeScale(0), 0.86);
    EXPECT_EQ(Transitions::materializeOpacity(1), 1.0);
    EXPECT_EQ(Transitions::materializeBlur(1), 0.0);
    EXPECT_DOUBLE_EQ(Transitions::materializeScale(1), 1.0);
    // A spring past its target must not give a negative blur.
    EXPECT_EQ(Transitions::materializeBlur(1.05), 0.0);
    EXPECT_EQ(Transitions::pageSlideBlur(0), 6.0);
}

TEST(Transitions, TextureExtentsStepByAQuarterOctave)
{
    // Each doubling is split into four steps, but no step is smaller than 8. Between 512 and 1024
    // the step is 128, so 600 gives 640 and 641 gives 768; between 8 and 16 it would be 2, so the
    // least step applies and 9 gives 16. Zero and negative sizes give 1.
    const struct {
        double pixels;
        int extent;
    } cases[] = {
        {0, 1},
        {-3, 1},
        {0.4, 8},
        {1, 8},
        {8, 8},
        {9, 16},
        {31, 32},
        {33, 40},
        {64, 64},
        {65, 80},
        {600, 640},
        {640, 640},
        {641, 768},
        {1023, 1024},
        // Float noise just over a whole number stays on it.
        {320.0000001, 320},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transitions::textureExtent(c.pixels), c.extent) << c.pixels;
    // Never smaller than asked, and never more than a quarter (or the least step of 8) over.
    for (int n = 1; n < 5000; ++n) {
        const int extent = Transitions::textureExtent(n);
        ASSERT_GE(extent, n);
        // The n + 7 side covers small sizes, where the least step rules: 1 gives 8 and 9 gives 16.
        // For larger ones the quarter takes over: 65 gives 80, within 65 + 16 = 81.
        ASSERT_LE(extent, std::max(n + 7, n + n / 4)) << n;
    }
}

TEST(Transitions, PageEndsFollowDirection)
{
    struct Case {
        double direction;
        double in, out;
    };
    // Forward, the new page starts 28 to the right and the old one leaves 20 to the left; backward
    // mirrors both signs. The second number of each state is 0 for a page that is away and 1 for
    // one in place.
    for (const Case c : {Case{1, 28, -20}, Case{-1, -28, 20}}) {
        const PageTransitionEnds ends = Transitions::page(c.direction, false);
        EXPECT_EQ(ends.insertionFrom, (PageSlideState{c.in, 0}));
        EXPECT_EQ(ends.insertionTo, (PageSlideState{0, 1}));
        EXPECT_EQ(ends.removalFrom, (PageSlideState{0, 1}));
        EXPECT_EQ(ends.removalTo, (PageSlideState{c.out, 0}));
        EXPECT_FALSE(ends.fadeOnly);
    }
    const PageTransitionEnds reduced = Transitions::page(1, true);
    EXPECT_TRUE(reduced.fadeOnly);
    // Reduced motion leaves both offsets at zero, so nothing moves and only the fade remains.
    EXPECT_EQ(reduced.insertionFrom.offset, 0.0);
    EXPECT_EQ(reduced.removalTo.offset, 0.0);
    EXPECT_EQ(Transitions::pageAt(1, true, true, 0.5).value("blur").toDouble(), 0.0);
    // Going backward the old page leaves towards 20, so half way it stands at 10.
    EXPECT_EQ(Transitions::pageAt(-1, false, false, 0.5).value("offset").toDouble(), 10.0);
}

TEST(TransitionViews, MaterializeAndPageSlideEnds)
{
    Testing::ViewHarness view;
    QQuickItem* root = view.load(R"(
        Item {
            width: 200; height: 100
            Materialize { objectName: "hidden"; progress: 0; width: 100; height: 50 }
            Materialize { objectName: "shown"; progress: 1; width: 100; height: 50 }
            Materialize { objectName: "faded"; progress: 0.5; fadeOnly: true; width: 100; height: 50 }
            PageSlide { objectName: "slide"; offset: 28; progress: 0.5; width: 100; height: 50 }
        })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    QQuickItem* hidden = view.find("hidden");
    EXPECT_EQ(hidden->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(hidden->scale(), 0.86);
    // The panel scales from its top edge, which therefore stays put while it grows.
    EXPECT_EQ(hidden->transformOrigin(), QQuickItem::Top);
    EXPECT_EQ(view.find("shown")->opacity(), 1.0);
    EXPECT_EQ(view.find("shown")->scale(), 1.0);
    // With fadeOnly, progress reaches the opacity but leaves the scale at 1.
    EXPECT_EQ(view.find("faded")->opacity(), 0.5);
    EXPECT_EQ(view.find("faded")->scale(), 1.0);
    QQuickItem* slide = view.find("slide");
    EXPECT_EQ(slide->opacity(), 0.5);
    // The offset is applied as given: at progress 0.5 the item still stands at 28, not 14.
    // Progress sets the opacity here, and whoever animates the slide has to move the offset too.
    EXPECT_EQ(slide->mapToScene(QPointF(0, 0)).x(), 28.0);
}

TEST(TransitionViews, PageTransitionSlidesNewPageInFromDirection)
{
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view({200, 100});
    QQuickItem* root = view.load(pageTransition(false));
    ASSERT_TRUE(root) << qPrintable(view.errors());
    // Asks again on every call, because the current page is a different object after each change
    // of key.
    auto current = [&] { return root->property("currentItem").value<QQuickItem*>(); };
    ASSERT_TRUE(current());

    struct Case {
        double direction;
        const char* key;
    };
    // The second case starts from the "timers" page the first one left, so its key differs from
    // the one shown and a slide begins. The order of the cases matters.
    for (const Case c : {Case{1, "timers"}, Case{-1, "music"}}) {
        QPointer<QQuickItem> previous = current();
        root->setProperty("direction", c.direction);
        root->setProperty("key", QString::fromLatin1(c.key));
        EXPECT_TRUE(root->property("transitioning").toBool());
        stepper.step(0.05);
        QQuickItem* incoming = current();
        ASSERT_NE(incoming, nullptr);
        const double x = incoming->mapToScene(QPointF(0, 0)).x();
        EXPECT_GT(x * c.direction, 0.0) << c.key; // arriving from the side of travel
        // The fade is applied two levels above the page itself, so the opacity is read from its
        // grandparent.
        EXPECT_LT(incoming->parentItem()->parentItem()->opacity(), 1.0);
        stepper.step(2.0);
        EXPECT_FALSE(root->property("transitioning").toBool());
        EXPECT_EQ(current()->mapToScene(QPointF(0, 0)).x(), 0.0);
        EXPECT_EQ(current()->parentItem()->parentItem()->opacity(), 1.0);
        // An object released with deleteLater lives until this event is delivered, so it is
        // delivered by hand before asking whether the page is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(previous.isNull()) << "the old page is dropped once it is gone";
    }
}

TEST(TransitionViews, APageAskedForMidSlideIsMadeAfreshNotTheOneLeaving)
{
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view({200, 100});
    QQuickItem* root = view.load(pageTransition(false));
    ASSERT_TRUE(root) << qPrintable(view.errors());
    auto current = [&] { return root->property("currentItem").value<QQuickItem*>(); };
    const QPointer<QQuickItem> music = current();
    root->setProperty("key", QStringLiteral("timers"));
    stepper.step(0.05);
    const QPointer<QQuickItem> timers = current();
    // The second change comes 0.05 s into the first slide, with "music" still leaving and "timers"
    // still arriving. The page for "stats" must be a third object, and both others must go in the
    // end.
    root->setProperty("key", QStringLiteral("stats"));
    stepper.step(0.05);
    ASSERT_NE(current(), nullptr);
    EXPECT_NE(current(), music.data()) << "the page that was leaving came back";
    EXPECT_NE(current(), timers.data());
    stepper.step(2.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(music.isNull());
    EXPECT_TRUE(timers.isNull());
}

TEST(TransitionViews, APageChangedWhileNotSlidingReplacesTheOneShownAtOnce)
{
    struct Row {
        const char* name;
        bool midSlide; // a slide was under way when sliding stopped
    };
    for (const Row& row : {Row{"at rest", false}, Row{"mid-slide", true}}) {
        SCOPED_TRACE(row.name);
        Testing::AnimationStepper stepper;
        Testing::ViewHarness view({200, 100});
        QQuickItem* root = view.load(pageTransition(false));
        ASSERT_TRUE(root) << qPrintable(view.errors());
        auto current = [&] { return root->property("currentItem").value<QQuickItem*>(); };
        // Collects the pages shown before the final change: one at rest, two when a slide was
        // under way. All of them must be gone afterwards.
        QList<QPointer<QQuickItem>> earlier{current()};
        if (row.midSlide) {
            root->setProperty("key", QStringLiteral("timers"));
            stepper.step(0.05);
            earlier.append(current());
        }
        // Sliding is switched off before the key changes, and no time is stepped before the
        // checks. The new page must therefore be in place and opaque at once, even when this cuts
        // a running slide short.
        root->setProperty("slides", false);
        root->setProperty("key", QStringLiteral("stats"));
        EXPECT_FALSE(root->property("transitioning").toBool());
        ASSERT_NE(current(), nullptr);
        EXPECT_EQ(current()->mapToScene(QPointF(0, 0)).x(), 0.0);
        EXPECT_EQ(current()->parentItem()->parentItem()->opacity(), 1.0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QQuickItem>& page : earlier)
            EXPECT_TRUE(page.isNull()) << "a page nobody sees any more is kept";

        // Once seen again, a change slides.
        root->setProperty("slides", true);
        // The key must differ from "stats", now shown, for a transition to start.
        root->setProperty("key", QStringLiteral("music"));
        EXPECT_TRUE(root->property("transitioning").toBool());
    }
}

TEST(TransitionViews, PageTransitionOnlyFadesUnderReduceMotion)
{
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view({200, 100});
    QQuickItem* root = view.load(pageTransition(true));
    ASSERT_TRUE(root) << qPrintable(view.errors());
    root->setProperty("key", QStringLiteral("timers"));
    // Half way through the 0.2 s curve the page already stands at its final position and only its
    // opacity is still changing.
    stepper.step(0.1);
    auto* incoming = root->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(incoming);
    EXPECT_EQ(incoming->mapToScene(QPointF(0, 0)).x(), 0.0);
    const double opacity = incoming->parentItem()->parentItem()->opacity();
    EXPECT_GT(opacity, 0.0);
    EXPECT_LT(opacity, 1.0);
    stepper.step(0.15); // the 0.2 s curve is over
    EXPECT_FALSE(root->property("transitioning").toBool());
}

} // namespace
