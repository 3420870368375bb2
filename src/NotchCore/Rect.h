#pragma once

#include <algorithm>
#include <cmath>

namespace NotchCore {

/// A point in points. Which way y grows depends on the space it lives in: screen
/// positions of the windowing system are bottom-left origin, panel-local and unit
/// spaces top-left (Coords converts between the two screen conventions).
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

/// A size in points.
struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

/// A rectangle in points: origin plus size, in whichever convention the caller's
/// space uses (see Point). A negative size is allowed; standardized() removes it.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return std::min(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxX() const { return std::max(x, x + width); }
    double maxY() const { return std::max(y, y + height); }

    /// The same area with a non-negative width and height.
    Rect standardized() const { return {minX(), minY(), std::fabs(width), std::fabs(height)}; }

    /// The smallest rectangle with whole-number edges that contains this one
    /// (origin rounded down, far edges rounded up).
    Rect integral() const
    {
        const double left = std::floor(minX());
        const double top = std::floor(minY());
        return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
    }

    /// Moves every edge inwards by dx across and dy down; negative values grow it.
    Rect insetBy(double dx, double dy) const
    {
        const Rect r = standardized();
        return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
    }

    /// True when p lies inside: the minimum edges count as inside, the maximum edges not.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace NotchCore
