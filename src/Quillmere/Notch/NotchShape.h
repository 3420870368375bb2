#pragma once

#include <QPainterPath>
#include <QRectF>

/// The outline of the notch surface: the two top corners flare outwards into the top
/// edge of the screen, the two bottom corners are rounded. y grows downward.
struct NotchShape {
    double topRadius = 0;
    double bottomRadius = 0;

    /// The outline filling `r`.
    QPainterPath path(const QRectF& r) const;

    /// A rounded rectangle with continuous corners of the given radius (held at half the
    /// width and half the height): each corner's middle is a circular arc of the radius, eased
    /// into the straight edges over up to 1.6 radii, so its curvature never jumps. A radius of
    /// half the height gives round ends.
    static QPainterPath continuousRoundedRect(const QRectF& r, double radius);
};
