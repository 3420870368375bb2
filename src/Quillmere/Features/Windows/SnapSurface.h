#pragma once

#include "NotchCore/SnapGeometry.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

/// The notches as window snapping drives them, named by number; the surface implements it.
/// Rectangles and points are Qt global coordinates. GUI thread only.
class SnapSurface {
public:
    virtual ~SnapSurface() = default;

    /// One notch as it stands now.
    struct Notch {
        int id = 0;
        bool snapActive = false;
        std::optional<NotchCore::SnapHit> snapHit;
        /// Its screen's frame.
        QRect screenFrame;
        /// Where hovering opens it.
        QRectF hoverRect;
        /// Its outline now.
        QRectF shapeRect;
    };

    /// The first notch whose screen holds `global`.
    virtual std::optional<Notch> notchAt(QPointF global) const = 0;
    /// A notch by number; none once it has gone.
    virtual std::optional<Notch> notch(int id) const = 0;
    /// The notch of the screen that holds the pointer, else the first.
    virtual std::optional<Notch> active() const = 0;
    /// `global` in the coordinates of the notch's picker strip.
    virtual QPointF pickerPoint(int id, QPointF global) const = 0;

    /// Turns the picker on and opens the notch without changing its page.
    virtual void openPicker(int id) = 0;
    /// Closes the notch; its collapse clears the picker and the highlight.
    virtual void close(int id) = 0;
    virtual void setSnapHit(int id, std::optional<NotchCore::SnapHit> hit) = 0;
};
