/*
 * Lays out the snap picker's tiles and finds the zone under a point, with hitTest building on the
 * same tiles and zoneRect that give the rectangles, so a hit matches the layout for an equal
 * containerWidth.
 */
#include "NotchCore/SnapGeometry.h"

#include <algorithm>

namespace NotchCore {

namespace {

// Slack around a tile and a zone, so the pointer need not land exactly inside.
constexpr double kTileSlack = 4;
constexpr double kZoneSlack = 2;

} // namespace

std::vector<Rect> SnapGeometry::tiles(int count, double containerWidth)
{
    if (count <= 0)
        return {};
    double step = tile.width + spacing;
    if (count >= 2) {
        // Six tiles in 560 points leave (560 - 516) / 5 = 8.8 between them, so the step is 94.8. A
        // single tile has no gap, and count - 1 would be zero.
        const double free = (containerWidth - tile.width * count) / (count - 1);
        step = tile.width + std::clamp(free, minSpacing, spacing);
    }
    std::vector<Rect> rects;
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rects.push_back({i * step, 0, tile.width, tile.height});
    return rects;
}

Rect SnapGeometry::zoneRect(const UnitRect& unit, const Rect& tileRect)
{
    return resolve(unit, tileRect.insetBy(zoneInset, zoneInset), zoneGap);
}

std::optional<SnapHit> SnapGeometry::hitTest(Point point, const std::vector<SnapLayout>& layouts, double containerWidth)
{
    const std::vector<Rect> rects = tiles(static_cast<int>(layouts.size()), containerWidth);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].insetBy(-kTileSlack, -kTileSlack).contains(point))
            continue;
        const std::vector<SnapZone>& zones = layouts[i].zones;
        for (std::size_t z = 0; z < zones.size(); ++z) {
            // Slack can make neighbouring zones overlap; the lower index then wins.
            if (zoneRect(zones[z].unit, rects[i]).insetBy(-kZoneSlack, -kZoneSlack).contains(point))
                return SnapHit(static_cast<int>(i), static_cast<int>(z));
        }
    }
    return std::nullopt;
}

} // namespace NotchCore
