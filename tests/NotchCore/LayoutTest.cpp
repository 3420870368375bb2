/*
 * Checks the geometry for placing windows: the built-in snap layouts, the presets for a given
 * number of windows, the mapping of unit rectangles to a screen frame and the flip of the vertical
 * axis. Layouts and presets describe zones as fractions of a frame, and resolve turns such a
 * fraction into whole coordinates with gaps. The resolve cases take their zones from the built-in
 * layouts, so a change to a layout also shows up there.
 */
#include "NotchCore/Coords.h"
#include "NotchCore/SnapLayout.h"
#include "NotchCore/WindowPreset.h"

#include "Printers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using namespace NotchCore;

namespace {

// Returns a reference into the list from SnapLayouts::all(), which must therefore be one lasting
// object. An unknown id and an index past the end both throw std::out_of_range, so a wrong lookup
// fails the test instead of reading a stray zone.
const SnapZone& zone(std::string_view layoutId, std::size_t index)
{
    for (const SnapLayout& layout : SnapLayouts::all())
        if (layout.id == layoutId)
            return layout.zones.at(index);
    throw std::out_of_range("no such layout");
}

} // namespace

TEST(SnapLayouts, BuiltInLayoutsInPickerOrder)
{
    std::vector<std::string> ids;
    std::vector<std::size_t> zoneCounts;
    for (const SnapLayout& layout : SnapLayouts::all()) {
        ids.push_back(layout.id);
        zoneCounts.push_back(layout.zones.size());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"fill", "center", "halves", "two-thirds", "thirds", "quarters"}));
    EXPECT_EQ(zoneCounts, (std::vector<std::size_t>{1, 1, 2, 2, 3, 4}));
    EXPECT_EQ(SnapLayouts::all()[3].name, "\xe2\x85\x94 + \xe2\x85\x93");
    // Compares addresses, not contents: repeated calls must return the same list, which the zone
    // helper depends on.
    EXPECT_EQ(&SnapLayouts::all(), &SnapLayouts::all());
    // Adjoining thirds share their edge exactly.
    EXPECT_EQ(zone("thirds", 1).unit.x + zone("thirds", 1).unit.w, zone("thirds", 2).unit.x);
    // An exact comparison of doubles is intended. Any rounding difference between the end of one
    // third and the start of the next could leave a gap or an overlap.
    EXPECT_EQ(zone("thirds", 2).unit.x, 2.0 / 3.0);
    EXPECT_EQ(zone("quarters", 3), SnapZone("bottom-right", {0.5, 0.5, 0.5, 0.5}));
}

TEST(PresetLibrary, PresetsByWindowCount)
{
    struct Case {
        int count;
        std::vector<std::string> ids;
    };
    // Zero and negative counts have no presets, and counts above maxWindows get those for four
    // windows.
    const Case cases[] = {
        {-1, {}},
        {0, {}},
        {1, {"1-fill", "1-center"}},
        {2, {"2-split", "2-focus", "2-stack"}},
        {3, {"3-main", "3-columns", "3-wide"}},
        {4, {"4-grid", "4-main", "4-columns"}},
        {7, {"4-grid", "4-main", "4-columns"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (const WindowPreset& preset : PresetLibrary::presets(c.count)) {
            ids.push_back(preset.id);
            // Every preset has one slot per window up to the maximum, so seven windows still give
            // four slots. For counts below one the loop has nothing to visit.
            EXPECT_EQ(static_cast<int>(preset.slots.size()), std::min(c.count, PresetLibrary::maxWindows)) << preset.id;
        }
        EXPECT_EQ(ids, c.ids) << c.count;
    }
    const auto three = PresetLibrary::presets(3);
    // Slot order matters: the wide centre slot comes first, ahead of the left and right ones.
    EXPECT_EQ(three[2],
              WindowPreset("3-wide", "Wide centre", {{0.25, 0, 0.5, 1}, {0, 0, 0.25, 1}, {0.75, 0, 0.25, 1}}));
    // The column presets for three and four windows share a name, so a name alone does not
    // identify a preset.
    EXPECT_EQ(three[1].name, PresetLibrary::presets(4)[2].name);
    EXPECT_NE(three[1], PresetLibrary::presets(4)[2]);
    EXPECT_EQ(PresetLibrary::presets(1)[1].slots[0], UnitRect(0.15, 0.08, 0.7, 0.84));
}

TEST(Resolve, MapsUnitRectsWithGaps)
{
    const Rect frame{0, 0, 1000, 800};
    struct Case {
        const char* what;
        UnitRect unit;
        Rect frame;
        double gap;
        Rect expected;
    };
    // An edge on the frame's border moves in by the whole gap and an inner edge by half of it. The
    // left half thus runs from 10 to 500 - 5 = 495, which is 485 wide. Fractional edges round
    // outwards, so the middle third, 333.33 to 666.67, becomes 333 to 667. Edges within a tiny
    // distance of 0 or 1 count as the border. A frame of negative size is normalised first, and a
    // zone narrower than its gap shrinks to size 0 instead of going negative.
    const Case cases[] = {
        {"full with gap", UnitRect::full, frame, 10, {10, 10, 980, 780}},
        {"left half", zone("halves", 0).unit, frame, 10, {10, 10, 485, 780}},
        {"right half", zone("halves", 1).unit, frame, 10, {505, 10, 485, 780}},
        {"two-thirds rounds outwards", zone("two-thirds", 0).unit, frame, 0, {0, 0, 667, 800}},
        {"middle third widens", zone("thirds", 1).unit, frame, 0, {333, 0, 334, 800}},
        {"center", zone("center", 0).unit, frame, 0, {160, 0, 680, 800}},
        {"negative gap is none", zone("center", 0).unit, frame, -4, {160, 0, 680, 800}},
        {"edge at 0.99995 is the border", {0, 0, 0.99995, 1}, frame, 10, {10, 10, 980, 780}},
        {"edge at 0.00005 is the border", {0.00005, 0.5, 0.5, 0.5}, frame, 10, {10, 405, 486, 385}},
        {"offset frame", zone("quarters", 3).unit, {100, 50, 1000, 800}, 10, {605, 455, 485, 385}},
        {"non-standard frame", UnitRect::full, {1000, 800, -1000, -800}, 10, {10, 10, 980, 780}},
        {"gap wider than the zone", {0.5, 0.5, 0.001, 0.001}, frame, 10, {505, 405, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.unit, c.frame, c.gap), c.expected) << c.what;
}

TEST(Coords, FlipIsItsOwnInverse)
{
    const Rect rect{0, 25, 1440, 875};
    // The new y is the height minus the rectangle's far edge: 900 - (25 + 875) = 0. Leaving out
    // the rectangle's own height would give 875.
    EXPECT_EQ(Coords::flip(rect, 900), (Rect{0, 0, 1440, 875}));
    EXPECT_EQ(Coords::flip(Coords::flip(rect, 900), 900), rect);
    // A negative height is normalised before the flip: y 100 with height -50 is the span from 50
    // to 100, which lands at 900 - 100 = 800.
    EXPECT_EQ(Coords::flip(Rect{10, 100, 20, -50}, 900), (Rect{10, 800, 20, 50}));
    EXPECT_EQ(Coords::flip(Point{100, 900}, 900), (Point{100, 0}));
    EXPECT_EQ(Coords::flip(Coords::flip(Point{3, 7}, 900), 900), (Point{3, 7}));
}

TEST(UnitRect, JsonAndHashing)
{
    const UnitRect rect{0.25, 0, 0.5, 1};
    const nlohmann::json json = rect;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"x":0.25,"y":0,"w":0.5,"h":1})"));
    EXPECT_EQ(json.get<UnitRect>(), rect);
    // A missing member, a boolean, a numeric string and an array are all refused with an
    // exception, so no half-filled rectangle is returned.
    for (const char* bad :
         {R"({"x":0,"y":0,"w":1})", R"({"x":0,"y":0,"w":1,"h":true})", R"({"x":0,"y":0,"w":1,"h":"1"})", "[0,0,1,1]"})
        EXPECT_THROW(nlohmann::json::parse(bad).get<UnitRect>(), nlohmann::json::exception) << bad;

    // 0.0 and -0.0 compare equal and must hash alike, or the set would hold the same rectangle
    // twice.
    std::unordered_set<UnitRect> set{{0, 0, 1, 1}, {-0.0, 0, 1, 1}, UnitRect::full};
    EXPECT_EQ(set.size(), 1u);
}
