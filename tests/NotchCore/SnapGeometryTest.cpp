/*
 * Checks how the picker's tiles are laid out in a strip, where the zones sit inside a tile, and
 * which zone a point hits. The three build on each other: a hit is found from the tile positions
 * and zone rectangles that the first two tests pin down.
 */
#include "NotchCore/SnapGeometry.h"

#include "Printers.h"

#include <gtest/gtest.h>

using namespace NotchCore;

namespace {

// Returns the left edges alone, since every tile must share the same top, width and height, which
// are checked here on the way.
std::vector<double> lefts(int count, double width)
{
    std::vector<double> xs;
    for (const Rect& r : SnapGeometry::tiles(count, width)) {
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, 86);
        EXPECT_EQ(r.height, 56);
        xs.push_back(r.x);
    }
    return xs;
}

const SnapLayout& layout(std::string_view id)
{
    for (const SnapLayout& l : SnapLayouts::all())
        if (l.id == id)
            return l;
    throw std::out_of_range("no such layout");
}

} // namespace

TEST(SnapGeometry, TilesSpreadWithClampedSpacing)
{
    struct Case {
        int count;
        double width;
        std::vector<double> xs;
    };
    // The space between tiles is what is left over, shared out and held between 8 and 16. For six
    // tiles in 566 it is (566 - 6 * 86) / 5 = 10, a step of 96. In 600 it would be 16.8 and is cut
    // to 16; in 520 it would be 0.8 and is raised to 8, so the strip may run wider than asked. A
    // single tile has no gap to divide by, and counts of zero or less give no tiles.
    const Case cases[] = {
        {0, 600, {}},
        {-2, 600, {}},
        {1, 10, {0}},
        {6, 600, {0, 102, 204, 306, 408, 510}},
        {6, 596, {0, 102, 204, 306, 408, 510}},
        {6, 566, {0, 96, 192, 288, 384, 480}},
        {6, 520, {0, 94, 188, 282, 376, 470}},
        {2, 0, {0, 94}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lefts(c.count, c.width), c.xs) << c.count << " in " << c.width;
}

TEST(SnapGeometry, ZoneRectsInsideATile)
{
    const Rect tile{0, 0, 86, 56};
    struct Case {
        const char* layout;
        std::vector<Rect> zones;
    };
    // Zones fill the tile less a margin of 7. Neighbours end up 2 apart in halves and quarters,
    // but 1 apart in the layouts built on thirds.
    const Case cases[] = {
        {"fill", {{7, 7, 72, 42}}},
        {"center", {{18, 7, 50, 42}}},
        {"halves", {{7, 7, 35, 42}, {44, 7, 35, 42}}},
        {"two-thirds", {{7, 7, 48, 42}, {56, 7, 23, 42}}},
        {"thirds", {{7, 7, 23, 42}, {31, 7, 24, 42}, {56, 7, 23, 42}}},
        {"quarters", {{7, 7, 35, 20}, {44, 7, 35, 20}, {7, 29, 35, 20}, {44, 29, 35, 20}}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> zones;
        for (const SnapZone& zone : layout(c.layout).zones)
            zones.push_back(SnapGeometry::zoneRect(zone.unit, tile));
        EXPECT_EQ(zones, c.zones) << c.layout;
    }
    EXPECT_EQ(SnapGeometry::zoneRect(UnitRect::full, {102, 0, 86, 56}), (Rect{109, 7, 72, 42}));
}

TEST(SnapGeometry, HitTest)
{
    const auto& all = SnapLayouts::all();
    const std::vector<SnapLayout> quartersOnly{layout("quarters")};
    struct Case {
        const char* what;
        Point point;
        const std::vector<SnapLayout>* layouts;
        std::optional<SnapHit> hit;
    };
    // A zone accepts points up to 2 outside it, without its far edge: fill spans 7 to 79, so 5 and
    // 80.9 hit while 81 misses. At x = 43 both left and right zones accept the point and the first
    // in order wins. With a width of 596 the tiles are 102 apart, so x = 250 is 46 into the tile
    // at 204, in its right half.
    const Case cases[] = {
        {"gap between two zones goes to the first", {43, 10}, &quartersOnly, SnapHit(0, 0)},
        {"bottom-right quarter", {70, 40}, &quartersOnly, SnapHit(0, 3)},
        {"in tile slack, outside the zone", {-3, 28}, &all, std::nullopt},
        {"inside fill", {40, 28}, &all, SnapHit(0, 0)},
        {"zone slack reaches its minimum edge", {5, 28}, &all, SnapHit(0, 0)},
        {"zone slack stops before its maximum edge", {81, 28}, &all, std::nullopt},
        {"just inside the maximum edge", {80.9, 28}, &all, SnapHit(0, 0)},
        {"between tiles, far from both", {94, 28}, &all, std::nullopt},
        {"right half of halves", {250, 28}, &all, SnapHit(2, 1)},
        {"third tile of thirds", {204 + 204 + 60, 28}, &all, SnapHit(4, 2)},
        {"last tile, in the zone slack", {510 + 80, 50}, &all, SnapHit(5, 3)},
        {"below the strip", {40, 70}, &all, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapGeometry::hitTest(c.point, *c.layouts, 596), c.hit) << c.what;
    EXPECT_EQ(SnapGeometry::hitTest({40, 28}, {}, 596), std::nullopt);
}
