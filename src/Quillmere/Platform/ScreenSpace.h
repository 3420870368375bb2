#pragma once

#include "NotchCore/Rect.h"
#include "Platform/Screens.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

namespace Platform {

/// Where a screen lies in the X server's device pixels, and how many of them one Qt unit
/// covers there.
struct PixelScreen {
    QRect pixels;
    double ratio = 1;
};

/// The one place where the coordinate spaces meet. Qt's global coordinates have their
/// origin at the top-left corner of the whole desktop, y growing downwards. Window snapping
/// and the window presets keep two spaces of their own, both anchored on the primary screen
/// (the first of the screen list): the screen space, origin at its bottom-left corner and
/// y growing upwards, and the window space, origin at its top-left corner and y growing
/// downwards; NotchCore::Coords flips between those two with the primary screen's height.
class ScreenSpace {
public:
    /// `primary`: the primary screen's frame in Qt global coordinates; an empty rectangle
    /// when there are no screens (the height is then 0).
    explicit ScreenSpace(const QRect& primary = {});
    /// The space of the first screen of `screens`.
    static ScreenSpace of(const QList<ScreenInfo>& screens);

    /// The primary screen's height; 0 without screens.
    double primaryHeight() const { return m_primary.height(); }

    NotchCore::Rect toScreenSpace(const QRectF& global) const;
    QRectF fromScreenSpace(const NotchCore::Rect& rect) const;
    NotchCore::Point toScreenSpace(QPointF global) const;
    QPointF fromScreenSpace(NotchCore::Point point) const;

    NotchCore::Rect toWindowSpace(const QRectF& global) const;
    QRectF fromWindowSpace(const NotchCore::Rect& rect) const;
    NotchCore::Point toWindowSpace(QPointF global) const;
    QPointF fromWindowSpace(NotchCore::Point point) const;

    /// The part of a screen that windows may fill (Qt global coordinates): the screen's
    /// frame within the window manager's work area, which leaves out top bars, docks and
    /// panels. The whole frame when there is no work area or it misses the screen.
    static QRect visibleFrame(const QRect& screenFrame, const std::optional<QRect>& workArea);

    /// Device pixels of the X server to Qt global coordinates and back. A screen keeps its
    /// top-left corner and scales what lies on it by its ratio; the screen is the one that
    /// holds the rectangle's centre, else its top-left corner. Outside every screen, and
    /// without screens, nothing changes.
    static QRect toLogical(const QRect& pixels, const QList<PixelScreen>& screens);
    static QRect toPixels(const QRect& logical, const QList<PixelScreen>& screens);
    static QPoint toLogical(QPoint pixels, const QList<PixelScreen>& screens);
    static QPoint toPixels(QPoint logical, const QList<PixelScreen>& screens);

private:
    QRect m_primary;
};

} // namespace Platform
