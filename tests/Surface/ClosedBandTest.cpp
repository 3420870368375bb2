#include "Features/Alerts/NotchToast.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchPanel.h"
#include "SurfaceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

QString shotPath(const QString& name)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../shots/surface");
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}

// Walks the item tree: views made by repeaters and loaders are not always QObject children.
QQuickItem* find(QQuickItem* root, const char* name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == QLatin1String(name))
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = find(child, name))
            return found;
    }
    return nullptr;
}

bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0.99 && item->width() > 0;
}

class ClosedBandTest : public SurfaceFixture {
protected:
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        screens.setScreens({Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860)});
        screens.setPointer({10, 500});
        manager = std::make_unique<NotchManager>(true);
        manager->start();
        clock.advance(0.1);
        ASSERT_EQ(manager->controllers().size(), 1);
        notch = manager->controllers().first();
        ASSERT_NE(notch->rootView(), nullptr);
        notch->panel().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notch->panel()));
        // Springs step on the animation timer; the fake clock drives the state's own timing.
        ASSERT_TRUE(QTest::qWaitFor([&] { clock.advance(0.02); return shown(find(notch->rootView(), "surface")); }, 5000));
    }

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
    ASSERT_TRUE(QTest::qWaitFor([&] {
        leading = find(root, "toastLeading");
        trailing = find(root, "toastTrailing");
        QQuickItem* band = find(root, "band");
        return leading && trailing && band && band->opacity() > 0.99 && leading->width() > 0;
    }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] {
        furthest = std::max(furthest, std::abs(offset()));
        return furthest > 2;
    }, 5000));
    // The shake ends where it started.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(offset()) < 0.01; }, 5000));
}

} // namespace
