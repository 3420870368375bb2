#include "Notch/NotchShape.h"

#include <gtest/gtest.h>

#include <QPointF>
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

TEST_P(RoundedOutline, IsARoundedRectangleWithTheClampedRadius)
{
    const RoundCase& c = GetParam();
    const QPainterPath path = NotchShape{c.top, c.bottom}.path(c.rect);
    EXPECT_EQ(path.boundingRect(), c.rect);
    // The straight part of each edge starts exactly one radius from the corner.
    const std::vector<QPointF> v = vertices(path);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v.front().x(), c.rect.left() + c.radius, 1e-9);
    EXPECT_NEAR(v.front().y(), c.rect.top(), 1e-9);
    // Corners are cut; edge midpoints and the centre are inside.
    const QPointF inset(0.05, 0.05);
    EXPECT_FALSE(path.contains(c.rect.topLeft() + inset));
    EXPECT_FALSE(path.contains(c.rect.bottomRight() - inset));
    EXPECT_TRUE(path.contains(c.rect.center()));
    EXPECT_TRUE(path.contains(QPointF(c.rect.left() + 0.5, c.rect.center().y())));
}

INSTANTIATE_TEST_SUITE_P(
    NotchShape, RoundedOutline,
    ::testing::Values(RoundCase{"pill", QRectF(0, 4, 150, 32), 0, 16, 16},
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
