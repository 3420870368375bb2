#pragma once

#include "NotchCore/Rect.h"

namespace NotchCore {

/// Flips between bottom-left-origin screen coordinates (ours, and the Parts' screen
/// rectangles) and top-left-origin ones (other applications' windows), given the
/// full height of the primary screen. Each flip is its own inverse.
struct Coords {
    /// Keeps x, width and height; y becomes primaryHeight − the rectangle's maximum y.
    static Rect flip(const Rect& rect, double primaryHeight);
    /// Keeps x; y becomes primaryHeight − y.
    static Point flip(Point point, double primaryHeight);
};

} // namespace NotchCore
