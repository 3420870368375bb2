/*
 * Checks the snap picker as drawn and the preview window that shows where a dragged window would
 * land. The picker tests load the QML view over a real NotchState, change the state's snap hit,
 * step the animations by hand and read pixels from a grab. The preview is tested twice: its
 * painting on a plain image, and its window through the window system, where changes have to be
 * waited for.
 */
#include "Features/Windows/SnapPickerGeometry.h"
#include "Features/Windows/SnapPreviewWindow.h"
#include "ItemTree.h"
#include "Notch/NotchState.h"
#include "NotchCore/SnapGeometry.h"
#include "NotchCore/SnapLayout.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

namespace {

using NotchCore::SnapHit;

class SnapPickerViewTest : public ::testing::Test {
protected:
    SnapPickerViewTest()
    {
        // The view and the tests share one NotchState, so setSnapHit() is all a test needs to move
        // the highlight.
        picker = views.loadType(QStringLiteral("SnapPickerView"), {{"state", QVariant::fromValue(&state)}}, {0, 0});
    }

    QQuickItem* zone(int layout, int zone) const
    {
        return views.find(QStringLiteral("snapZone%1_%2").arg(layout).arg(zone));
    }
    /// Whether the zone's middle is drawn white (lit) rather than in the tile colour.
    bool lit(const QImage& image, int layout, int z) const
    {
        QQuickItem* item = zone(layout, z);
        // Lightness runs from 0 to 255, so only a nearly white pixel passes. A zone caught early
        // in its fade counts as unlit, which the midway check below relies on.
        return views.pixel(image, item, QPointF(item->width() / 2, item->height() / 2)).lightness() > 240;
    }
    // Counts over all layouts, so a test can show that no other zone is lit along with the
    // expected one.
    int litZones(const QImage& image) const
    {
        int n = 0;
        const auto& layouts = NotchCore::SnapLayouts::all();
        for (int l = 0; l < int(layouts.size()); ++l)
            for (int z = 0; z < int(layouts[l].zones.size()); ++z)
                n += lit(image, l, z);
        return n;
    }
    // Lets the fills finish before a grab; a step of 0.04 leaves them unfinished.
    void settle() { stepper.step(0.3); }

    Testing::AnimationStepper stepper;
    Testing::ViewHarness views{QSize(660, 110), QStringLiteral("snapping")};
    // Takes the preferences of `views`, which therefore has to be declared above it.
    NotchState state{NotchState::Style::notch, QSizeF(200, 32), 1, 0, views.prefs()};
    QQuickItem* picker = nullptr;
};

// Takes the middle of each zone as drawn and expects the hit test to name that same layout and
// zone. Changing the measures of the view or of the geometry alone makes this fail.
TEST_F(SnapPickerViewTest, EveryDrawnZoneIsWhereTheHitTestFindsIt)
{
    ASSERT_TRUE(picker) << views.errors().toStdString();
    QQuickItem* strip = views.find(QStringLiteral("snapStrip"));
    ASSERT_TRUE(strip);
    const auto& layouts = NotchCore::SnapLayouts::all();
    for (int l = 0; l < int(layouts.size()); ++l) {
        for (int z = 0; z < int(layouts[l].zones.size()); ++z) {
            QQuickItem* item = zone(l, z);
            ASSERT_TRUE(item) << l << "/" << z;
            // The hit test is given points in the strip's coordinates, so the zone's own middle is
            // mapped there first.
            const QPointF mid = item->mapToItem(strip, QPointF(item->width() / 2, item->height() / 2));
            EXPECT_EQ(NotchCore::SnapGeometry::hitTest({mid.x(), mid.y()}, layouts, SnapPickerGeometry::kStripWidth),
                      SnapHit(l, z))
                << layouts[l].id << " " << layouts[l].zones[z].id;
        }
    }
}

TEST_F(SnapPickerViewTest, OnlyTheHitZoneAndItsLayoutAreWhite)
{
    ASSERT_TRUE(picker) << views.errors().toStdString();
    settle();
    const QImage none = views.grab(QStringLiteral("picker-none"));
    EXPECT_EQ(litZones(none), 0);

    state.setSnapHit(SnapHit(4, 1)); // the middle of "Thirds"
    settle();
    const QImage thirds = views.grab(QStringLiteral("picker-thirds-middle"));
    EXPECT_TRUE(lit(thirds, 4, 1));
    EXPECT_EQ(litZones(thirds), 1);
    // The outline of the lit layout is white too, the others are not.
    QQuickItem* tile = views.find(QStringLiteral("snapTile4"));
    QQuickItem* other = views.find(QStringLiteral("snapTile3"));
    // The sample lies 1.5 below the tile's top edge, on the outline and not on a zone.
    EXPECT_GT(views.pixel(thirds, tile, QPointF(tile->width() / 2, 1.5)).lightness(), 240);
    EXPECT_LT(views.pixel(thirds, other, QPointF(other->width() / 2, 1.5)).lightness(), 200);

    // Another zone of the same layout: the fill eases over, the outline stays white.
    state.setSnapHit(SnapHit(4, 2));
    stepper.step(0.04);
    const QImage midway = views.grab();
    EXPECT_FALSE(lit(midway, 4, 2));
    settle();
    const QImage after = views.grab();
    EXPECT_TRUE(lit(after, 4, 2));
    EXPECT_FALSE(lit(after, 4, 1));
}

TEST(SnapPreviewWindow, DrawsTheAccentInsideARoundedBorder)
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QColor accent(40, 120, 240);
    {
        // The scope ends the painter before the image is saved and read.
        QPainter painter(&image);
        SnapPreviewWindow::paint(painter, image.size(), accent);
    }
    image.save(Testing::shotPath(QStringLiteral("snapping"), QStringLiteral("preview")));
    const QColor middle = image.pixelColor(150, 100);
    // The image started out transparent, so the alpha read here is what paint() laid down: about
    // 0.18 for the fill and, in row 1, 0.8 for the border.
    EXPECT_NEAR(middle.alphaF(), 0.18, 0.02);
    const QColor edge = image.pixelColor(150, 1);
    EXPECT_NEAR(edge.alphaF(), 0.8, 0.05);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // the rounded corner leaves the corner clear
}

TEST(SnapPreviewWindow, AFramelessClickThroughWindowThatFollowsItsTarget)
{
    SnapPreviewWindow preview;
    EXPECT_FALSE(preview.isShown());
    preview.show({8, 8, 948, 1064});
    ASSERT_TRUE(preview.window());
    EXPECT_TRUE(preview.isShown());
    const Qt::WindowFlags flags = preview.window()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    // The window system applies a geometry in its own time, and the second show() glides to its
    // target, so both are polled for up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.window()->geometry() == QRect(8, 8, 948, 1064); }, 5000));
    preview.show({964, 8, 948, 1064}); // glides to the right half
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.window()->geometry() == QRect(964, 8, 948, 1064); }, 5000));
    preview.hide();
    EXPECT_FALSE(preview.isShown());
}

} // namespace
