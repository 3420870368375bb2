#pragma once

#include "NotchCore/Hashing.h"
#include "NotchCore/Rect.h"
#include "NotchCore/SnapLayout.h"

#include <optional>
#include <vector>

namespace NotchCore {

/// What lies under the pointer in the snap picker: an index into the hit-tested
/// layouts and an index into that layout's zones.
struct SnapHit {
    SnapHit() = default;
    SnapHit(int layout, int zone) : layout(layout), zone(zone) { }

    int layout = 0;
    int zone = 0;

    friend bool operator==(const SnapHit&, const SnapHit&) = default;
};

/// The geometry of the snap picker's strip of layout tiles, shared by drawing and
/// hit testing. Strip coordinates: points, origin at the strip's top left, y down.
struct SnapGeometry {
    /// Size of one layout tile.
    static constexpr Size tile{86, 56};
    /// Largest horizontal space between two tiles.
    static constexpr double spacing = 16;
    /// Smallest horizontal space between two tiles; below it the strip overflows.
    static constexpr double minSpacing = 8;
    /// Margin between a tile's edge and its zones.
    static constexpr double zoneInset = 5;
    /// Gap between the zones drawn inside a tile.
    static constexpr double zoneGap = 2;

    /// The tile rectangles, left to right from x 0, spread to fill `containerWidth`
    /// with spacing held between minSpacing and spacing.
    static std::vector<Rect> tiles(int count, double containerWidth);
    /// A zone's rectangle inside its tile, in strip coordinates.
    static Rect zoneRect(const UnitRect& unit, const Rect& tile);
    /// The first zone of the first tile under `point`, with a little slack around
    /// tiles and zones; absent over empty space.
    static std::optional<SnapHit> hitTest(Point point, const std::vector<SnapLayout>& layouts, double containerWidth);
};

} // namespace NotchCore

template <> struct std::hash<NotchCore::SnapHit> {
    std::size_t operator()(const NotchCore::SnapHit& hit) const
    {
        std::size_t seed = std::hash<int>{}(hit.layout);
        NotchCore::detail::hashCombine(seed, std::hash<int>{}(hit.zone));
        return seed;
    }
};
