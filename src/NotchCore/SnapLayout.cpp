/*
 * Supplies the built-in table of snap layouts through one accessor; each zone is a left, top,
 * width and height given as fractions of a unit square.
 */
#include "NotchCore/SnapLayout.h"

namespace NotchCore {

namespace {

// The nearest doubles to 2/3 and 1/3 (not 1 - 1/3), so adjoining edges meet exactly.
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kOneThird = 1.0 / 3.0;

} // namespace

const std::vector<SnapLayout>& SnapLayouts::all()
{
    // Initialised on the first call, while concurrent first callers wait for it. Center leaves an
    // equal margin on both sides: 0.16 + 0.68 + 0.16 = 1.
    static const std::vector<SnapLayout> layouts = {
        {"fill", "Fill", {{"fill", UnitRect::full}}},
        {"center", "Center", {{"center", {0.16, 0, 0.68, 1}}}},
        {"halves", "Halves", {{"left-half", {0, 0, 0.5, 1}}, {"right-half", {0.5, 0, 0.5, 1}}}},
        {"two-thirds",
         "\u2154 + \u2153",
         {{"left-two-thirds", {0, 0, kTwoThirds, 1}}, {"right-third", {kTwoThirds, 0, kOneThird, 1}}}},
        {"thirds",
         "Thirds",
         {{"third-1", {0, 0, kOneThird, 1}},
          {"third-2", {kOneThird, 0, kOneThird, 1}},
          {"third-3", {kTwoThirds, 0, kOneThird, 1}}}},
        {"quarters",
         "Quarters",
         {{"top-left", {0, 0, 0.5, 0.5}},
          {"top-right", {0.5, 0, 0.5, 0.5}},
          {"bottom-left", {0, 0.5, 0.5, 0.5}},
          {"bottom-right", {0.5, 0.5, 0.5, 0.5}}}},
    };
    return layouts;
}

} // namespace NotchCore
