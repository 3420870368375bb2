#include "Notch/NotchShape.h"

#include <algorithm>

namespace {
// A circular corner puts its cubic control points 0.448 r from the corner; pulling them
// closer keeps the curve on the straight edge longer, which reads as the smoother
// "continuous" corner rather than a quarter circle.
constexpr double kCornerPull = 0.2;
// Below this the flares are too small to draw and the outline is a plain rounded rectangle.
constexpr double kMinFlare = 0.5;
}

QPainterPath NotchShape::continuousRoundedRect(const QRectF& r, double radius)
{
    QPainterPath p;
    const double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0) {
        p.addRect(r);
        return p;
    }
    const double c = rad * kCornerPull; // control points' distance from the corner
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    p.moveTo(l + rad, t);
    p.lineTo(rt - rad, t);
    p.cubicTo(rt - c, t, rt, t + c, rt, t + rad);
    p.lineTo(rt, b - rad);
    p.cubicTo(rt, b - c, rt - c, b, rt - rad, b);
    p.lineTo(l + rad, b);
    p.cubicTo(l + c, b, l, b - c, l, b - rad);
    p.lineTo(l, t + rad);
    p.cubicTo(l, t + c, l + c, t, l + rad, t);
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
