#include "ViewHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(NotchShapeItem, PaintsTheOutlineFromQml)
{
    Testing::ViewHarness view({300, 100});
    // White behind it, so the black outline stands out from what is not painted.
    view.window()->setColor(Qt::white);
    QQuickItem* item = view.load(R"(
        NotchShapeItem { x: 50; width: 200; height: 40; topRadius: 6; bottomRadius: 14; color: "black" }
    )");
    ASSERT_TRUE(item) << view.errors().toStdString();

    const QImage image = view.grab();
    EXPECT_EQ(image.pixel(150, 20), qRgb(0, 0, 0)); // the body
    EXPECT_EQ(image.pixel(50, 30), qRgb(255, 255, 255)); // beside the flare
    EXPECT_EQ(image.pixel(50 + 7, 39), qRgb(255, 255, 255)); // the rounded bottom-left corner
    EXPECT_EQ(image.pixel(150, 45), qRgb(255, 255, 255)); // below the band
}

} // namespace
