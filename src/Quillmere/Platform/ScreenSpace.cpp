/*
 * Converts rectangles and points between Qt global coordinates and the window and screen spaces,
 * and between device pixels and logical units. The member conversions all go through window space:
 * a shift by the primary screen's top-left corner, plus a flip with its height for screen space.
 * The static pixel conversions first pick the screen a rectangle belongs to, then scale around
 * that screen's corner.
 */
#include "Platform/ScreenSpace.h"

#include "NotchCore/Coords.h"

namespace Platform {

namespace {
NotchCore::Rect toRect(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRectF toQRect(const NotchCore::Rect& r)
{
    const NotchCore::Rect s = r.standardized();
    return {s.x, s.y, s.width, s.height};
}

// The corner stays in place and only the size shrinks: 3840x2160 pixels at ratio 2 become
// 1920x1080 at the same top-left. The ratio must not be 0, which screenFor() checks before it
// calls this.
QRect logicalRect(const PixelScreen& screen)
{
    return {screen.pixels.topLeft(),
            QSize(qRound(screen.pixels.width() / screen.ratio), qRound(screen.pixels.height() / screen.ratio))};
}

// The screen that a rectangle belongs to, given each screen's extent in the rectangle's space.
template<typename Extent>
const PixelScreen* screenFor(const QRect& rect, const QList<PixelScreen>& screens, Extent extent)
{
    // The centre is tried on every screen before the top-left corner, so a window across two
    // screens goes to the one holding its centre. Testing the ratio first keeps a division by zero
    // out of `extent`.
    for (const QPoint p : {rect.center(), rect.topLeft()})
        for (const PixelScreen& s : screens)
            if (s.ratio > 0 && extent(s).contains(p))
                return &s;
    return nullptr;
}

// Scales the distance from `origin`, not the coordinate itself. With origin x 1920 and factor 0.5,
// x 2120 becomes 1920 + 200 * 0.5 = 2020.
QPoint scaled(QPoint p, QPoint origin, double factor)
{
    return origin + QPoint(qRound((p.x() - origin.x()) * factor), qRound((p.y() - origin.y()) * factor));
}
} // namespace

ScreenSpace::ScreenSpace(const QRect& primary) : m_primary(primary) {}

ScreenSpace ScreenSpace::of(const QList<ScreenInfo>& screens)
{
    return ScreenSpace(screens.isEmpty() ? QRect() : screens.first().frame);
}

NotchCore::Rect ScreenSpace::toWindowSpace(const QRectF& global) const
{
    // With the primary screen at (1920, 0), global x 2000 becomes 80; fromWindowSpace() adds the
    // corner back.
    return toRect(global.translated(-m_primary.topLeft()));
}

QRectF ScreenSpace::fromWindowSpace(const NotchCore::Rect& rect) const
{
    return toQRect(rect).translated(m_primary.topLeft());
}

NotchCore::Point ScreenSpace::toWindowSpace(QPointF global) const
{
    const QPointF p = global - m_primary.topLeft();
    return {p.x(), p.y()};
}

QPointF ScreenSpace::fromWindowSpace(NotchCore::Point point) const
{
    return QPointF(point.x, point.y) + m_primary.topLeft();
}

NotchCore::Rect ScreenSpace::toScreenSpace(const QRectF& global) const
{
    // The flip uses the primary screen's height alone, so the shift to its corner must come first.
    // The way back flips first and shifts last.
    return NotchCore::Coords::flip(toWindowSpace(global), primaryHeight());
}

QRectF ScreenSpace::fromScreenSpace(const NotchCore::Rect& rect) const
{
    return fromWindowSpace(NotchCore::Coords::flip(rect, primaryHeight()));
}

NotchCore::Point ScreenSpace::toScreenSpace(QPointF global) const
{
    return NotchCore::Coords::flip(toWindowSpace(global), primaryHeight());
}

QPointF ScreenSpace::fromScreenSpace(NotchCore::Point point) const
{
    return fromWindowSpace(NotchCore::Coords::flip(point, primaryHeight()));
}

QRect ScreenSpace::visibleFrame(const QRect& screenFrame, const std::optional<QRect>& workArea)
{
    if (!workArea)
        return screenFrame;
    const QRect visible = screenFrame.intersected(*workArea);
    // A work area that misses this screen leaves an empty intersection, and the whole frame then
    // stands in for it.
    return visible.isEmpty() ? screenFrame : visible;
}

QRect ScreenSpace::toLogical(const QRect& pixels, const QList<PixelScreen>& screens)
{
    const PixelScreen* s = screenFor(pixels, screens, [](const PixelScreen& screen) { return screen.pixels; });
    if (!s)
        return pixels;
    return {scaled(pixels.topLeft(), s->pixels.topLeft(), 1 / s->ratio),
            QSize(qRound(pixels.width() / s->ratio), qRound(pixels.height() / s->ratio))};
}

QRect ScreenSpace::toPixels(const QRect& logical, const QList<PixelScreen>& screens)
{
    // The input is in logical units here, so the screens are compared by their logical extents
    // rather than by `pixels`.
    const PixelScreen* s = screenFor(logical, screens, logicalRect);
    if (!s)
        return logical;
    return {scaled(logical.topLeft(), s->pixels.topLeft(), s->ratio),
            QSize(qRound(logical.width() * s->ratio), qRound(logical.height() * s->ratio))};
}

QPoint ScreenSpace::toLogical(QPoint pixels, const QList<PixelScreen>& screens)
{
    // The centre of a 1x1 rectangle is its top-left corner, so the screen is chosen by the point
    // itself.
    return toLogical(QRect(pixels, QSize(1, 1)), screens).topLeft();
}

QPoint ScreenSpace::toPixels(QPoint logical, const QList<PixelScreen>& screens)
{
    return toPixels(QRect(logical, QSize(1, 1)), screens).topLeft();
}

} // namespace Platform
