#include "Notch/NotchShapeItem.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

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

TEST(NotchShapeItem, EverySizeIsDrawnFromOnePictureAndLooksLikeTheWholeOutline)
{
    // The pill with its rim, the open notch (flared), the closed notch.
    const struct {
        NotchShape shape;
        QColor stroke;
    } cases[] = {{{0, 32}, QColor(255, 255, 255, 25)}, {{14, 32}, Qt::transparent}, {{6, 14}, Qt::transparent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.topRadius);
        const NotchPicture sliced = NotchShapeItem::outlinePicture({}, c.shape, 1, Qt::black, c.stroke, 1);
        ASSERT_FALSE(sliced.whole);
        for (const QSizeF size : {QSizeF(462, 232), QSizeF(604, 242), QSizeF(sliced.image.size())}) {
            SCOPED_TRACE(size.width());
            QImage drawn(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            for (const auto& [source, target] : sliced.pieces(size))
                painter.drawImage(target, sliced.image, source);
            painter.end();
            const QImage whole = NotchShapeItem::outlinePicture(size, c.shape, 1, Qt::black, c.stroke, 1).image;
            int gap = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = drawn.pixel(x, y), b = whole.pixel(x, y);
                    gap = std::max({gap, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b))});
                }
            EXPECT_LE(gap, 1);
        }
    }
}
} // namespace

namespace {

// The shadow as the item's quarter-resolution texture receives it.
QImage paintShadow(NotchShadow& shadow, QSizeF size, NotchShape shape, double margin, double blur)
{
    const double k = NotchShadow::kDownscale;
    QImage image(int(std::ceil(size.width() / k)), int(std::ceil(size.height() / k)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(1 / k, 1 / k);
    shadow.paint(&painter, size, shape, margin, blur, Qt::black);
    return image;
}

int largestAlphaGap(const QImage& a, const QImage& b)
{
    int gap = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            gap = std::max(gap, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return gap;
}

TEST(NotchShadow, EverySizeIsDrawnFromOneBlurAndLooksLikeTheWholeOutlineBlurred)
{
    // Flared (the notch), plain rounded (the pill), the small closed radii, a blur mid-spring.
    const struct {
        NotchShape shape;
        double blur;
    } cases[] = {{{19, 24}, 24}, {{0, 24}, 24}, {{6, 14}, 24}, {{19, 24}, 9.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.topRadius);
        SCOPED_TRACE(c.blur);
        NotchShadow shadow;
        // Whole texels: this painter would round a slice at a fractional texel to a whole one.
        for (const QSizeF size : {QSizeF(720, 280), QSizeF(1004, 516), QSizeF(432, 332)}) {
            SCOPED_TRACE(size.width());
            const QImage sliced = paintShadow(shadow, size, c.shape, 40, c.blur);
            const QImage whole = NotchShadow::blurred(size, c.shape, 40, c.blur, Qt::black);
            EXPECT_LE(largestAlphaGap(sliced, whole), 3);
            // The middle is the outline's full darkness; the margin's corner is clear.
            EXPECT_EQ(qAlpha(sliced.pixel(sliced.width() / 2, sliced.height() / 2)), 255);
            EXPECT_EQ(qAlpha(sliced.pixel(0, sliced.height() - 1)), 0);
        }
        EXPECT_EQ(shadow.blurs(), 1) << "one blur serves every size";
        paintShadow(shadow, {720, 280}, c.shape, 40, c.blur + 0.1); // within the same half point
        EXPECT_EQ(shadow.blurs(), 1);
    }

    // Too small for the slices (the first frames of opening): the outline is blurred whole.
    NotchShadow shadow;
    const QImage small = paintShadow(shadow, {260, 112}, {19, 24}, 40, 24);
    EXPECT_LE(largestAlphaGap(small, NotchShadow::blurred({260, 112}, {19, 24}, 40, 24, Qt::black)), 1);
    EXPECT_EQ(shadow.blurs(), 2);
}

} // namespace
