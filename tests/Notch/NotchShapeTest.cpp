#include "Notch/NotchShape.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <vector>

namespace {

void pushDistinct(std::vector<QPointF>& out, QPointF p)
{
    if (out.empty() || out.back() != p)
        out.push_back(p);
}

// The on-curve points of a path: move/line targets and the end points of its curves,
// without repeats (a zero-length line leaves no element).
std::vector<QPointF> vertices(const QPainterPath& p)
{
    std::vector<QPointF> out;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo() || e.isLineTo())
            pushDistinct(out, QPointF(e.x, e.y));
        else if (e.isCurveTo())
            pushDistinct(out, QPointF(p.elementAt(i + 2).x, p.elementAt(i + 2).y));
    }
    return out;
}

std::vector<QPointF> flared(const QRectF& r, double t, double b)
{
    const double l = r.left(), top = r.top(), rt = r.right(), bot = r.bottom();
    std::vector<QPointF> out;
    for (QPointF p : {QPointF(l, top), QPointF(l + t, top + t), QPointF(l + t, bot - b), QPointF(l + t + b, bot),
                      QPointF(rt - t - b, bot), QPointF(rt - t, bot - b), QPointF(rt - t, top + t), QPointF(rt, top)})
        pushDistinct(out, p);
    return out;
}

struct FlareCase {
    const char* name;
    QRectF rect;
    double top, bottom;
    double expectTop, expectBottom;
};

class FlaredOutline : public ::testing::TestWithParam<FlareCase> {};

TEST_P(FlaredOutline, RunsThroughTheClampedCorners)
{
    const FlareCase& c = GetParam();
    const QPainterPath path = NotchShape{c.top, c.bottom}.path(c.rect);
    std::vector<QPointF> got = vertices(path);
    ASSERT_FALSE(got.empty());
    if (got.back() == got.front())
        got.pop_back(); // the closing point
    const std::vector<QPointF> want = flared(c.rect, c.expectTop, c.expectBottom);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << "vertex " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << "vertex " << i;
    }
    // The top edge spans the whole rectangle; the flares eat into the body's width.
    EXPECT_EQ(path.boundingRect(), c.rect);
}

INSTANTIATE_TEST_SUITE_P(
    NotchShape, FlaredOutline,
    ::testing::Values(
        FlareCase{"open", QRectF(0, 0, 630, 240), 19, 24, 19, 24},
        FlareCase{"offset", QRectF(85, 4, 213, 35), 6, 14, 6, 14},
        FlareCase{"justAboveTheRoundedRect", QRectF(0, 0, 200, 32), 0.6, 10, 0.6, 10},
        FlareCase{"topHeldAtAQuarterOfTheWidth", QRectF(0, 0, 100, 80), 60, 10, 25, 10},
        FlareCase{"bottomHeldAtHalfTheHeight", QRectF(0, 0, 300, 32), 6, 40, 6, 16},
        FlareCase{"bottomHeldAtHalfTheBody", QRectF(0, 0, 40, 200), 10, 40, 10, 10},
        FlareCase{"negativeBottomIsSquare", QRectF(0, 0, 200, 40), 6, -3, 6, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundCase {
    const char* name;
    QRectF rect;
    double top, bottom;
    double radius; // expected corner radius after clamping
};

class RoundedOutline : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundedOutline, HasContinuousCornersOfTheClampedRadius)
{
    const RoundCase& c = GetParam();
    const QRectF& r = c.rect;
    const QPainterPath path = NotchShape{c.top, c.bottom}.path(r);
    EXPECT_EQ(path.boundingRect(), r);
    EXPECT_TRUE(path.contains(r.center()));

    // Each corner's middle lies where a circle of the radius puts it: 0.29 r in from both
    // edges on the diagonal, neither cut deeper nor left squarer.
    const double in = c.radius * (1 - std::sqrt(0.5));
    const struct { QPointF corner; QPointF inward; } corners[] = {
        {r.topLeft(), {1, 1}}, {r.topRight(), {-1, 1}}, {r.bottomRight(), {-1, -1}}, {r.bottomLeft(), {1, -1}}};
    for (const auto& k : corners) {
        const QPointF onArc = k.corner + in * k.inward;
        EXPECT_TRUE(path.contains(onArc + 0.25 * k.inward)) << "corner " << k.corner.x() << "," << k.corner.y();
        EXPECT_FALSE(path.contains(onArc - 0.25 * k.inward)) << "corner " << k.corner.x() << "," << k.corner.y();
    }

    // The edges run straight until at most 1.6 radii from a corner.
    const double reach = std::min(1.6 * c.radius, std::min(r.width(), r.height()) / 2);
    for (double x = r.left() + reach; x <= r.right() - reach; x += 1) {
        EXPECT_TRUE(path.contains(QPointF(x, r.top() + 0.02))) << "top edge at " << x;
        EXPECT_TRUE(path.contains(QPointF(x, r.bottom() - 0.02))) << "bottom edge at " << x;
    }
    for (double y = r.top() + reach; y <= r.bottom() - reach; y += 1) {
        EXPECT_TRUE(path.contains(QPointF(r.left() + 0.02, y))) << "left edge at " << y;
        EXPECT_TRUE(path.contains(QPointF(r.right() - 0.02, y))) << "right edge at " << y;
    }
    // ... and bend away from the edge before the corner's radius is reached.
    EXPECT_FALSE(path.contains(QPointF(r.left() + c.radius * 0.5, r.top() + 0.02)));
    EXPECT_FALSE(path.contains(QPointF(r.left() + 0.02, r.bottom() - c.radius * 0.5)));
}

TEST(NotchShape, ACapsuleHasRoundEnds)
{
    // The idle pill: its ends are half circles, with no straight piece at the sides.
    const QRectF r(0, 0, 120, 32);
    const QPainterPath path = NotchShape{0, 16}.path(r);
    for (double y = 1; y < 32; y += 1) {
        const double dy = y - 16;
        const double edge = 16 - std::sqrt(16 * 16 - dy * dy); // where a half circle is at this row
        EXPECT_FALSE(path.contains(QPointF(edge - 0.3, y))) << "left end, row " << y;
        EXPECT_TRUE(path.contains(QPointF(edge + 0.3, y))) << "left end, row " << y;
        EXPECT_FALSE(path.contains(QPointF(120 - edge + 0.3, y))) << "right end, row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    NotchShape, RoundedOutline,
    ::testing::Values(RoundCase{"pill", QRectF(0, 4, 150, 32), 0, 16, 16},
                      RoundCase{"openPill", QRectF(85, 4, 630, 240), 0, 32, 32},
                      RoundCase{"eventPill", QRectF(0, 4, 300, 96), 0, 20, 20},
                      RoundCase{"flareOfHalfAPointIsNone", QRectF(0, 0, 200, 32), 0.5, 10, 10},
                      RoundCase{"radiusHeldAtHalfTheHeight", QRectF(10, 0, 300, 40), 0, 99, 20},
                      RoundCase{"radiusHeldAtHalfTheWidth", QRectF(0, 0, 30, 200), 0, 99, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchShape, ZeroRadiiGiveThePlainRectangle)
{
    const QPainterPath path = NotchShape{0, 0}.path(QRectF(0, 0, 100, 40));
    EXPECT_TRUE(path.contains(QPointF(0.05, 0.05)));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 40));
}

} // namespace
