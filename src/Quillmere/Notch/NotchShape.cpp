#include "Notch/NotchShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// How much further along each edge a continuous corner reaches than a circular one, as a
// share of the radius. The curve eases out of the straight edge with no jump in curvature
// and joins a circular arc of the radius, so the corner's middle lies where a circle's would.
constexpr double kSmoothing = 0.6;
// Below this the easing is too short to matter and the corner is a quarter circle.
constexpr double kMinSmoothing = 1e-3;
// Below this the flares are too small to draw and the outline is a plain rounded rectangle.
constexpr double kMinFlare = 0.5;

// One corner of a continuous rounded rectangle. Points are given as (x, y): x along the edge
// that arrives at the corner (measured back from the corner), y along the edge that leaves it.
// The path stands at x = reach on the arriving edge and ends at y = reach on the leaving one.
struct Corner {
    QPointF at;   // the rectangle's corner
    QPointF back; // unit vector from the corner back along the arriving edge
    QPointF out;  // unit vector from the corner along the leaving edge

    QPointF map(double x, double y) const { return at + x * back + y * out; }

    void draw(QPainterPath& p, double r, double smoothing) const
    {
        if (smoothing < kMinSmoothing) {
            // A quarter circle: cubic control points 0.552 r along the tangents.
            const double k = r * (1 - 0.5522847498);
            p.cubicTo(map(k, 0), map(0, k), map(0, r));
            return;
        }
        // The arc keeps the middle (1 - smoothing) of the quarter circle; each end of it is
        // reached from the edge by a cubic whose curvature is 0 on the edge and 1 / r at the arc.
        const double alpha = std::numbers::pi / 4 * smoothing;
        const double sinA = std::sin(alpha), cosA = std::cos(alpha);
        const double reach = (1 + smoothing) * r;
        const double tangent = r * std::tan(alpha / 2);    // from the arc's end to the edge, along its tangent
        const double inner = r - r * sinA + tangent * cosA; // the second control point, on the edge
        const double outer = inner + 3 * tangent * tangent / (2 * r * sinA);
        const QPointF arcStart(r - r * sinA, r - r * cosA);
        const QPointF arcEnd(r - r * cosA, r - r * sinA);
        const double handle = 4.0 / 3.0 * std::tan((std::numbers::pi / 2 - 2 * alpha) / 4) * r;

        p.cubicTo(map(outer, 0), map(inner, 0), map(arcStart.x(), arcStart.y()));
        p.cubicTo(map(arcStart.x() - handle * cosA, arcStart.y() + handle * sinA),
                  map(arcEnd.x() + handle * sinA, arcEnd.y() - handle * cosA), map(arcEnd.x(), arcEnd.y()));
        p.cubicTo(map(0, inner), map(0, outer), map(0, reach));
    }
};
} // namespace

QPainterPath NotchShape::continuousRoundedRect(const QRectF& r, double radius)
{
    QPainterPath p;
    const double half = std::min(r.width(), r.height()) / 2;
    const double rad = std::clamp(radius, 0.0, half);
    if (rad <= 0) {
        p.addRect(r);
        return p;
    }
    // The easing needs room on every edge; a capsule has none and keeps round ends.
    const double smoothing = std::clamp(half / rad - 1, 0.0, kSmoothing);
    const double reach = (1 + smoothing) * rad;
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    p.moveTo(l + reach, t);
    p.lineTo(rt - reach, t);
    Corner{{rt, t}, {-1, 0}, {0, 1}}.draw(p, rad, smoothing);
    p.lineTo(rt, b - reach);
    Corner{{rt, b}, {0, -1}, {-1, 0}}.draw(p, rad, smoothing);
    p.lineTo(l + reach, b);
    Corner{{l, b}, {1, 0}, {0, -1}}.draw(p, rad, smoothing);
    p.lineTo(l, t + reach);
    Corner{{l, t}, {0, 1}, {1, 0}}.draw(p, rad, smoothing);
    p.closeSubpath();
    return p;
}

QPainterPath NotchShape::path(const QRectF& r) const
{
    const double t = std::min(topRadius, r.width() / 4);
    const double b = std::max(0.0, std::min({bottomRadius, r.height() / 2, (r.width() - 2 * t) / 2}));
    if (t <= kMinFlare)
        return continuousRoundedRect(r, b);

    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    QPainterPath p;
    p.moveTo(minX, minY);
    p.quadTo(minX + t, minY, minX + t, minY + t);
    p.lineTo(minX + t, maxY - b);
    p.quadTo(minX + t, maxY, minX + t + b, maxY);
    p.lineTo(maxX - t - b, maxY);
    p.quadTo(maxX - t, maxY, maxX - t, maxY - b);
    p.lineTo(maxX - t, minY + t);
    p.quadTo(maxX - t, minY, maxX, minY);
    p.closeSubpath();
    return p;
}
