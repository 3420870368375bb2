#pragma once

#include "NotchCore/Hashing.h"
#include "NotchCore/Rect.h"

#include <nlohmann/json_fwd.hpp>

namespace NotchCore {

/// A rectangle in unit space of a screen's visible frame: 0 to 1 across and down,
/// origin at the top left, y growing downwards.
struct UnitRect {
    constexpr UnitRect() = default;
    constexpr UnitRect(double x, double y, double w, double h) : x(x), y(y), w(w), h(h) { }

    /// The whole frame: 0, 0, 1, 1.
    static const UnitRect full;

    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    friend bool operator==(const UnitRect&, const UnitRect&) = default;
};

inline constexpr UnitRect UnitRect::full{0, 0, 1, 1};

/// JSON object {"x","y","w","h"}; reading requires all four as numbers and throws
/// nlohmann::json::exception otherwise, as nlohmann's own conversions do.
void to_json(nlohmann::json& json, const UnitRect& rect);
void from_json(const nlohmann::json& json, UnitRect& rect);

/// Maps `unit` onto `frame` (points, top-left convention). With a gap above 0 each
/// edge on the frame's border moves in by the whole gap and every inner edge by half
/// of it, so neighbouring zones end up `gap` apart. The result has whole-number edges;
/// a zone left with no room by the gap collapses to zero width or height.
Rect resolve(const UnitRect& unit, const Rect& frame, double gap);

} // namespace NotchCore

template <> struct std::hash<NotchCore::UnitRect> {
    std::size_t operator()(const NotchCore::UnitRect& r) const
    {
        std::size_t seed = NotchCore::detail::hashDouble(r.x);
        for (double v : {r.y, r.w, r.h})
            NotchCore::detail::hashCombine(seed, NotchCore::detail::hashDouble(v));
        return seed;
    }
};
