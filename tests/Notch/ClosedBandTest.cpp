#include "Base/NotchToast.h"
#include "ItemTree.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchPanel.h"
#include "SurfaceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QString shotPath(const QString& name)
{
    return Testing::shotPath(QStringLiteral("surface"), name);
}

QQuickItem* find(QQuickItem* root, const char* name)
{
    return Testing::findItem(root, QLatin1String(name));
}

bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0.99 && item->width() > 0;
}

class ClosedBandTest : public SurfaceFixture {
protected:
    void SetUp() override
    {
        screens.setScreens({Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860)});
        screens.setPointer({10, 500});
        manager = std::make_unique<NotchManager>(collaborators());
        manager->start();
        clock.advance(0.1);
        ASSERT_EQ(manager->controllers().size(), 1);
        notch = manager->controllers().first();
        ASSERT_NE(notch->rootView(), nullptr);
        notch->panel().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notch->panel()));
        ASSERT_TRUE(settle([&] { return shown(find(notch->rootView(), "surface")); }));
    }

    void TearDown() override { manager.reset(); }

    // Steps the animations and virtual time together until `done`, so springs and the state's
    // own timing both move.
    bool settle(const std::function<bool()>& done) { return stepper.stepUntil(done, 5.0); }

    // Shown at full opacity inside a surface that has grown to the band's size (the surface
    // clips, so ears still growing hide their content).
    bool bandShows(const char* name)
    {
        QQuickItem* band = find(notch->rootView(), "closedBand");
        QQuickItem* surface = find(notch->rootView(), "surface");
        QQuickItem* item = find(notch->rootView(), name);
        return band && band->isVisible() && band->opacity() > 0.99 && item && item->isVisible() && item->width() > 0
            && std::abs(surface->width() - notch->state().closedSize().width()) < 0.5;
    }

    QString closed() const { return notch->state().property("closed").toString(); }

    Testing::AnimationStepper stepper{&clock};
    std::unique_ptr<NotchManager> manager;
    NotchController* notch = nullptr;
};

TEST_F(ClosedBandTest, AToastShowsBesideTheCutoutAndANudgeShakesTheBand)
{
    manager->flash(NotchToast::battery(12));
    EXPECT_EQ(notch->state().property("closed").toString(), "toast");

    QQuickItem* root = notch->rootView();
    QQuickItem* leading = nullptr;
    QQuickItem* trailing = nullptr;
    ASSERT_TRUE(settle([&] {
        leading = find(root, "toastLeading");
        trailing = find(root, "toastTrailing");
        QQuickItem* band = find(root, "band");
        return leading && trailing && band && band->opacity() > 0.99 && leading->width() > 0;
    }));
    EXPECT_TRUE(leading->isVisible());
    EXPECT_TRUE(trailing->isVisible());

    // Both sides sit in the ears, clear of the cut-out in the middle.
    const double cutout = notch->state().baseSize().width();
    const QPointF left = leading->mapToScene({leading->width() / 2, leading->height() / 2});
    const QPointF right = trailing->mapToScene({trailing->width() / 2, trailing->height() / 2});
    EXPECT_LT(left.x(), (800 - cutout) / 2);
    EXPECT_GT(right.x(), (800 + cutout) / 2);

    const QImage shot = notch->panel().grabWindow();
    shot.save(shotPath("closed-battery-toast"));
    const auto lit = [&](QRectF area) {
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x)
                if (qGray(shot.pixel(x, y)) > 60)
                    return true;
        return false;
    };
    const qreal dpr = shot.devicePixelRatio();
    const auto pixels = [&](QQuickItem* item) {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRectF(r.topLeft() * dpr, r.size() * dpr);
    };
    EXPECT_TRUE(lit(pixels(leading))) << "the toast's words show in the left ear";
    EXPECT_TRUE(lit(pixels(trailing))) << "the percentage and battery show in the right ear";
    // Over the cut-out itself the notch stays black.
    const double midY = left.y() * dpr;
    EXPECT_FALSE(lit(QRectF(400 * dpr - 20, midY - 4, 40, 8)));

    // The shake is the surface's offset from where its layout puts it; the band moves with it.
    QQuickItem* surface = find(root, "surface");
    ASSERT_NE(surface, nullptr);
    // Measured at the top centre, which the appear scale leaves in place.
    const auto offset = [&] {
        const double mid = surface->width() / 2;
        return surface->mapToScene({mid, 0}).x() - root->mapToScene({surface->x() + mid, 0}).x();
    };
    EXPECT_NEAR(offset(), 0, 0.01);
    manager->nudge();
    double furthest = 0;
    ASSERT_TRUE(settle([&] {
        furthest = std::max(furthest, std::abs(offset()));
        return furthest > 2;
    }));
    // The shake ends where it started.
    EXPECT_TRUE(settle([&] { return std::abs(offset()) < 0.01; }));
}

TEST_F(ClosedBandTest, EachStoreDrivesItsBandInTheRootView)
{
    music.setMockEnabled(true);
    ASSERT_TRUE(settle([&] { return closed() == "music" && bandShows("artwork") && bandShows("equalizer"); }));
    {
        QQuickItem* art = find(notch->rootView(), "artwork");
        const QImage shot = notch->panel().grabWindow();
        shot.save(shotPath("closed-music-demo"));
        const QPointF mid = art->mapToScene({art->width() / 2, art->height() / 2}) * shot.devicePixelRatio();
        // The demo cover is a bright gradient, not the dark placeholder tile.
        EXPECT_GT(qRed(shot.pixel(mid.toPoint())) + qGreen(shot.pixel(mid.toPoint()))
                      + qBlue(shot.pixel(mid.toPoint())),
                  250);
    }

    // A meeting within ten minutes outranks music; its dismiss button hands the band back.
    calendar.injectDemoMeeting(true);
    ASSERT_TRUE(settle([&] { return closed() == "event" && bandShows("eventGlance") && bandShows("joinButton"); }));
    notch->panel().grabWindow().save(shotPath("closed-event-demo"));
    QQuickItem* dismiss = find(notch->rootView(), "dismissButton");
    ASSERT_NE(dismiss, nullptr);
    QMetaObject::invokeMethod(dismiss, "clicked");
    ASSERT_TRUE(settle([&] { return closed() == "music"; }));

    // A running timer outranks music but not a meeting.
    timers.start(90);
    ASSERT_TRUE(settle([&] { return closed() == "timer" && bandShows("countdownRing") && bandShows("timerText"); }));
    notch->panel().grabWindow().save(shotPath("closed-timer-demo"));

    // Agent activity outranks the timer.
    agents.simulate("start");
    ASSERT_TRUE(settle([&] { return closed() == "agent" && bandShows("agentGlance") && bandShows("agentStatus"); }));
    notch->panel().grabWindow().save(shotPath("closed-agent-demo"));

    agents.clearSimulation();
    ASSERT_TRUE(settle([&] { return closed() == "timer"; }));
    for (const NotchTimer& timer : timers.timers())
        timers.cancel(timer);
    music.setMockEnabled(false);
    EXPECT_TRUE(settle([&] { return closed() == "idle" && !bandShows("equalizer") && !bandShows("countdownRing"); }));
}

TEST_F(ClosedBandTest, TheEventBandCountsDownAndFollowsTheCalendar)
{
    const auto text = [&](const char* name) {
        QQuickItem* item = find(notch->rootView(), name);
        return item ? item->property("text").toString() : QString();
    };
    // The demo meeting starts four minutes from now, with a call link.
    calendar.injectDemoMeeting(true);
    ASSERT_TRUE(settle([&] { return closed() == "event" && bandShows("startsIn") && bandShows("joinButton"); }));
    EXPECT_EQ(text("startsIn"), "4 min");

    // Only the band's own refresh runs while time passes: no timer, no other store changes.
    ASSERT_TRUE(timers.timers().isEmpty());
    clock.advance(80);
    EXPECT_TRUE(settle([&] { return text("startsIn") == "3 min"; })) << text("startsIn").toStdString();
    clock.advance(180);
    EXPECT_TRUE(settle([&] { return text("startsIn") == "Now"; })) << text("startsIn").toStdString();
    notch->panel().grabWindow().save(shotPath("closed-event-now"));

    // Another meeting takes its place: the glance shows that one, without a call link.
    calendar.injectDemoMeeting(false);
    EXPECT_TRUE(settle([&] {
        return closed() == "event" && text("place") == "Studio 2" && !bandShows("joinButton")
            && text("startsIn") == "4 min";
    })) << text("place").toStdString();
}

TEST_F(ClosedBandTest, AToastFlashedWhileOpenWaitsBehindThePanelAndStillEndsOnTime)
{
    notch->open(NotchPage::agents);
    ASSERT_TRUE(settle([&] { return notch->state().contentVisible(); }));

    manager->flash(NotchToast::capsLock(true));
    EXPECT_EQ(closed(), "toast");
    // The open panel keeps the surface; the toast's ears are not drawn over it.
    clock.advance(0.2);
    stepper.step(0.05);
    EXPECT_FALSE(bandShows("toastLeading"));

    notch->close();
    ASSERT_TRUE(settle([&] { return !notch->state().isOpen() && bandShows("toastLeading"); }));

    // Caps Lock shows for 1.4 s from the flash, however long the panel was open.
    clock.advance(1.4);
    EXPECT_TRUE(settle([&] { return closed() == "idle" && !bandShows("toastLeading"); }));
}

TEST_F(ClosedBandTest, AToastFlashedWhileHiddenLeavesNothingBehind)
{
    prefs.setNotchHidden(true);
    clock.advance(0.4);
    ASSERT_TRUE(manager->controllers().isEmpty());

    manager->flash(NotchToast::battery(9));
    clock.advance(1.0);
    prefs.setNotchHidden(false);
    clock.advance(0.4);
    ASSERT_EQ(manager->controllers().size(), 1);
    notch = manager->controllers().first();
    // Back within the toast's time: the new notch shows it like every other.
    EXPECT_EQ(closed(), "toast");

    clock.advance(4.1);
    EXPECT_EQ(closed(), "idle");
    EXPECT_FALSE(notch->state().toast().has_value());
}

} // namespace
