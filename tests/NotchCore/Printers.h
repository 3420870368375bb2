#pragma once

#include "NotchCore/Rect.h"

#include <ostream>

namespace NotchCore {

// Lets test failures print rectangles and points readably.
inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

inline void PrintTo(const Point& p, std::ostream* out)
{
    *out << "{" << p.x << ", " << p.y << "}";
}

} // namespace NotchCore
