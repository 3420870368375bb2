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

    /// A rounded rectangle with smooth (superelliptic) corners of the given radius,
    /// held at half the width and half the height.
    static QPainterPath continuousRoundedRect(const QRectF& r, double radius);
};
