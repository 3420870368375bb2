/*
 * Mirrors the y axis: with primary height 1080, y 100 and height 50 become y 930.
 */
#include "NotchCore/Coords.h"

namespace NotchCore {

Rect Coords::flip(const Rect& rect, double primaryHeight)
{
    const Rect r = rect.standardized();
    return {r.x, primaryHeight - r.maxY(), r.width, r.height};
}

Point Coords::flip(Point point, double primaryHeight)
{
    return {point.x, primaryHeight - point.y};
}

} // namespace NotchCore
