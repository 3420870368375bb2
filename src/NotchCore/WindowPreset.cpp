/*
 * Holds the table of built-in presets, chosen by the number of windows. Slots are x, y, width and
 * height as fractions of the area to fill, and every preset has as many slots as its case has
 * windows.
 */
#include "NotchCore/WindowPreset.h"

namespace NotchCore {

namespace {

// Two thirds is both a width and the start of the last third, so neighbouring slots share an edge.
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kOneThird = 1.0 / 3.0;

} // namespace

std::vector<WindowPreset> PresetLibrary::presets(int windowCount)
{
    // Seven windows get the presets for four; 0 and negative counts pass through to the empty
    // default.
    switch (std::min(windowCount, maxWindows)) {
    case 1:
        // The centred slot leaves 0.15 free on each side (0.15 + 0.7 + 0.15 = 1) and 0.08 above
        // and below.
        return {
            {"1-fill", "Fill", {UnitRect::full}},
            {"1-center", "Center", {{0.15, 0.08, 0.7, 0.84}}},
        };
    case 2:
        return {
            {"2-split", "Side by side", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
            {"2-focus", "Focus + side", {{0, 0, kTwoThirds, 1}, {kTwoThirds, 0, kOneThird, 1}}},
            {"2-stack", "Stacked", {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}}},
        };
    case 3:
        return {
            {"3-main", "Main + stack", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
            {"3-columns",
             "Columns",
             {{0, 0, kOneThird, 1}, {kOneThird, 0, kOneThird, 1}, {kTwoThirds, 0, kOneThird, 1}}},
            // Slots follow window order, so the first window gets the centre column.
            {"3-wide", "Wide centre", {{0.25, 0, 0.5, 1}, {0, 0, 0.25, 1}, {0.75, 0, 0.25, 1}}},
        };
    case maxWindows:
        return {
            {"4-grid", "Grid", {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
            {"4-main",
             "Main + 3",
             {{0, 0, 0.6, 1},
              {0.6, 0, 0.4, kOneThird},
              {0.6, kOneThird, 0.4, kOneThird},
              {0.6, kTwoThirds, 0.4, kOneThird}}},
            {"4-columns", "Columns", {{0, 0, 0.25, 1}, {0.25, 0, 0.25, 1}, {0.5, 0, 0.25, 1}, {0.75, 0, 0.25, 1}}},
        };
    default:
        return {};
    }
}

} // namespace NotchCore
