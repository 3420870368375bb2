/*
 * Checks how the notch surface looks by reading pixels and QML item properties: rim and shadow,
 * the ring shown for a file drag, the cut-out outline and the change of header title. Most tests
 * show a real panel, then step the spring animations together with the fake clock until the drawn
 * sizes match the state. Only after that is a grab or a property worth comparing, so each change
 * of state is followed by a wait before its final look is judged.
 */
#include "ItemTree.h"
#include "Notch/NotchController.h"
#include "Notch/NotchPanel.h"
#include "SurfaceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

QString shotPath(const QString& name)
{
    return Testing::shotPath(QStringLiteral("surface"), name);
}

using Testing::collectItems;

QQuickItem* find(QQuickItem* root, const QString& name)
{
    return Testing::findItem(root, name);
}

// Springs approach their end value gradually, so arrival is tested within a tolerance and not for
// equality.
bool near(double a, double b, double within = 0.01)
{
    return std::abs(a - b) < within;
}

class SurfaceLookTest : public SurfaceFixture {
protected:
    // Returns a controller whose panel has been waited for until exposed and at rest. The checks
    // are EXPECTs because a gtest ASSERT can't be used in a function that returns a value; a
    // failed wait is reported and the controller returned all the same.
    std::unique_ptr<NotchController> shown(const Platform::ScreenInfo& screen)
    {
        auto c = std::make_unique<NotchController>(screen, DisplayStyle::auto_, QList<Platform::ScreenInfo>{screen},
                                                   context());
        c->state().setAppeared(true); // the manager's entrance
        c->panel().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&c->panel()));
        EXPECT_TRUE(settled(*c));
        return c;
    }

    static QQuickItem* surface(NotchController& c) { return find(c.rootView(), "surface"); }

    /// Springs step on animation time, and the fake clock with it for the state's own steps.
    bool settled(NotchController& c)
    {
        // The target depends on the state: open size with a shadow amount of 1, or closed size
        // with 0, and the surface fully opaque in both. The items are looked up at each step, so
        // one that doesn't exist yet counts as not settled.
        return stepper.stepUntil([&] {
            QQuickItem* s = surface(c);
            QQuickItem* shadow = find(c.rootView(), "shadow");
            const NotchState& st = c.state();
            const QSizeF size = st.isOpen() ? st.openSize() : st.closedSize();
            return s && shadow && near(s->width(), size.width()) && near(s->height(), size.height())
                && near(s->opacity(), 1) && near(shadow->property("amount").toDouble(), st.isOpen() ? 1 : 0, 0.001);
        });
    }

    /// The panel's content with its alpha (a window grab loses it on the software scene graph).
    static QImage grab(NotchController& c, const QString& name)
    {
        const QSharedPointer<QQuickItemGrabResult> result = c.rootView()->grabToImage();
        // The grab is delivered later through the event loop. One that can't start, or takes more
        // than 5 seconds, gives a null image.
        if (!result || !QTest::qWaitFor([&] { return !result->image().isNull(); }, 5000))
            return {};
        // Premultiplied channels are already scaled by alpha, and the pixel checks below count on
        // it: the ring at 0.9 opacity reads as 0.9 of its colour even over nothing.
        const QImage image = result->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.save(shotPath(name));
        return image;
    }

    // In scene coordinates, which the tests use as pixel positions in a grab.
    static QRectF outline(NotchController& c)
    {
        QQuickItem* s = surface(c);
        return s->mapRectToScene(QRectF(0, 0, s->width(), s->height()));
    }

    Testing::AnimationStepper stepper{&clock};
};

// Brightest premultiplied channel over a few rows either side of the outline's bottom edge.
int rimLight(const QImage& shot, const QRectF& r)
{
    // Four rows are read so that the edge is caught however it falls on the pixel grid: a bottom
    // at 200.4 gives rows 198 to 201.
    int light = 0;
    const int x = int(r.left()) + 60; // clear of the bottom corner
    for (int y = int(r.bottom()) - 2; y <= int(r.bottom()) + 1; ++y)
        light = std::max(light, qRed(shot.pixel(x, y)));
    return light;
}

TEST_F(SurfaceLookTest, ThePillHasAFaintRimAndTheOpenBodyCastsAShadow)
{
    struct Case {
        const char* name;
        Platform::ScreenInfo screen;
        bool rim;
    };
    const Case cases[] = {
        {"pill", plainScreen(), true},
        {"notch", Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860), false},
    };
    for (const Case& k : cases) {
        auto c = shown(k.screen);
        const QImage closed = grab(*c, QString("look-%1-closed").arg(k.name));
        // Measured while closed; the outline is taken again after opening, as the body has grown
        // by then.
        const QRectF small = outline(*c);
        ASSERT_FALSE(closed.isNull()) << k.name;
        EXPECT_EQ(qAlpha(closed.pixel(int(small.center().x()), int(small.bottom()) + 12)), 0)
            << k.name << ": no shadow";

        c->open(NotchPage::music);
        ASSERT_TRUE(settled(*c)) << k.name;
        const QImage open = grab(*c, QString("look-%1-open").arg(k.name));
        const QRectF r = outline(*c);
        ASSERT_FALSE(open.isNull()) << k.name;

        const int light = rimLight(open, r);
        if (k.rim) {
            EXPECT_GT(light, 3) << k.name;
            EXPECT_LT(light, 60) << k.name << ": the rim is faint";
        } else {
            EXPECT_LE(light, 1) << k.name;
        }

        // The shadow falls below the body, darker near it, and fades out well before the
        // panel's edges.
        const int below = qAlpha(open.pixel(int(r.center().x()), int(r.bottom()) + 12));
        // Further from the body than `below`, 30 against 12, so a shadow that fades has to be
        // weaker here.
        const int further = qAlpha(open.pixel(int(r.center().x()), int(r.bottom()) + 30));
        EXPECT_GT(below, 40) << k.name;
        EXPECT_LT(below, 128) << k.name << ": at half opacity at most";
        EXPECT_LT(further, below) << k.name;
        EXPECT_EQ(qAlpha(open.pixel(int(r.right()) + 60, int(r.center().y()))), 0) << k.name;
        // Black has a premultiplied red of 0 at any alpha, so a shadow with red in it would show
        // up here.
        EXPECT_EQ(qRed(open.pixel(int(r.center().x()), int(r.bottom()) + 12)), 0) << k.name << ": a black shadow";
    }
}

TEST_F(SurfaceLookTest, AFileDragShowsARingInTheDesktopAccentUnlessSnapping)
{
    const QPalette before = QGuiApplication::palette();
    // The palette belongs to the whole application. The guard puts it back even when an ASSERT
    // leaves the test early, so later tests don't inherit the pink.
    const auto restore = qScopeGuard([&] { QGuiApplication::setPalette(before); });
    QPalette accent = before;
    const QColor highlight(230, 20, 140);
    accent.setColor(QPalette::Active, QPalette::Highlight, highlight);
    QGuiApplication::setPalette(accent);

    auto c = shown(plainScreen());
    c->open(NotchPage::music);
    ASSERT_TRUE(settled(*c));
    QQuickItem* ring = find(c->rootView(), "dropRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(ring->isEnabled()) << "the ring takes no pointer events";

    // Some pixel on the bottom edge is the accent at 0.9 over black or over nothing.
    const auto ringed = [&](const QImage& shot) {
        const QRectF r = outline(*c);
        const int x = int(r.center().x());
        for (int y = int(r.bottom()) - 2; y <= int(r.bottom()) + 1; ++y) {
            const QRgb p = shot.pixel(x, y);
            // 0.9 of (230, 20, 140) is (207, 18, 126). Red, for one, has to lie between 192 and
            // 222, so neither the black body nor a clear pixel can pass.
            if (std::abs(qRed(p) - 0.9 * highlight.red()) < 16 && std::abs(qGreen(p) - 0.9 * highlight.green()) < 16
                && std::abs(qBlue(p) - 0.9 * highlight.blue()) < 16)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(ringed(grab(*c, "look-drop-none")));

    c->rootView()->setProperty("dropTargeted", true);
    // The ring comes to rest at 0.9, not at 1; ringed() uses the same factor.
    ASSERT_TRUE(stepper.stepUntil([&] { return near(ring->opacity(), 0.9, 0.002); }));
    EXPECT_TRUE(ringed(grab(*c, "look-drop-ring")));

    // While a window is dragged for snapping, the ring fades away.
    c->state().setSnapActive(true);
    // `dropTargeted` is still true, so snapping has to win over it, and the ring must end up
    // invisible, not just faint.
    EXPECT_TRUE(stepper.stepUntil([&] { return !ring->isVisible(); }));
}

TEST_F(SurfaceLookTest, TheCutoutOutlineIsMadeWhenTurnedOnAndFollowsTheNotch)
{
    const Platform::ScreenInfo screen = plainScreen();
    // The panel is not shown here: the items exist without it, and the test reads only their
    // properties.
    NotchController c(screen, DisplayStyle::notch, {screen}, context());
    QQuickItem* loader = find(c.rootView(), "cutoutOutline");
    ASSERT_NE(loader, nullptr);
    // Asks the loader each time. Turning the preference off takes the item away, so a pointer kept
    // from before would be stale.
    const auto outline = [&] { return loader->property("item").value<QQuickItem*>(); };
    EXPECT_EQ(outline(), nullptr) << "made only when turned on";

    prefs.setShowNotchArea(true);
    ASSERT_NE(outline(), nullptr);
    const QSizeF base = c.state().baseSize();
    // The outline is centred in a width of 800: a base 200 wide would start at (800 - 200) / 2 =
    // 300.
    EXPECT_EQ(outline()->property("cutout").toRectF(),
              QRectF((800 - base.width()) / 2, 0, base.width(), base.height()));
    EXPECT_DOUBLE_EQ(outline()->property("radius").toDouble(), c.cutoutCornerRadius());

    prefs.setShowNotchArea(false);
    EXPECT_EQ(outline(), nullptr);
}

TEST_F(SurfaceLookTest, APageChangeReplacesTheHeaderTitle)
{
    auto c = shown(plainScreen());
    c->open(NotchPage::music);
    ASSERT_TRUE(settled(*c));
    QQuickItem* title = find(c->rootView(), "bandTitle");
    ASSERT_NE(title, nullptr);
    // Collects every title under the band, since two exist while one replaces the other.
    const auto titles = [&] {
        QList<QQuickItem*> found;
        collectItems(title, "titleText", found);
        QStringList texts;
        for (QQuickItem* t : found)
            texts.append(t->property("text").toString());
        return texts;
    };
    // Any transition left from opening has to be over first, so that the flag seen after setPage()
    // belongs to the page change.
    ASSERT_TRUE(stepper.stepUntil([&] { return !title->property("transitioning").toBool(); }));
    EXPECT_EQ(titles(), QStringList{"Music"});

    c->setPage(NotchPage::timers);
    // Read without a step in between: the transition has to begin within setPage() itself.
    EXPECT_TRUE(title->property("transitioning").toBool());
    auto* current = title->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(find(current, "titleText")->property("text").toString(), "Timer");
    EXPECT_TRUE(titles().contains("Music")) << "the old title leaves while the new one arrives";

    ASSERT_TRUE(stepper.stepUntil([&] { return !title->property("transitioning").toBool(); }));
    // The old title may outlast the flag, so its removal is awaited separately.
    ASSERT_TRUE(stepper.stepUntil([&] { return titles().size() == 1; }));
    EXPECT_EQ(titles(), QStringList{"Timer"});
}

} // namespace
