/*
 * Reads and writes rectangles given as fractions, and maps one onto a frame with gaps at its
 * edges, ending in an integral rectangle.
 */
#include "NotchCore/UnitRect.h"

#include <nlohmann/json.hpp>

namespace NotchCore {

namespace {

// Edges this close to the frame's border count as lying on it.
constexpr double kBorderTolerance = 0.0001;

double numberAt(const nlohmann::json& json, const char* key)
{
    const nlohmann::json& value = json.at(key);
    // nlohmann would read a boolean as 0 or 1; a unit rectangle wants real numbers.
    if (!value.is_number())
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be a number", &value);
    return value.get<double>();
}

} // namespace

void to_json(nlohmann::json& json, const UnitRect& rect)
{
    json = {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}};
}

void from_json(const nlohmann::json& json, UnitRect& rect)
{
    // A missing key throws from at(), and `rect` is assigned only once all four numbers have been
    // read.
    rect = UnitRect(numberAt(json, "x"), numberAt(json, "y"), numberAt(json, "w"), numberAt(json, "h"));
}

Rect resolve(const UnitRect& unit, const Rect& frame, double gap)
{
    const Rect f = frame.standardized();
    Rect r = Rect{f.x + f.width * unit.x, f.y + f.height * unit.y, f.width * unit.w, f.height * unit.h}.standardized();
    if (gap > 0) {
        // Edges on the border take the whole gap and inner ones half, so neighbours end one gap
        // apart: two halves of a 100-wide frame with gap 10 span 10 to 45 and 55 to 90.
        const double left = unit.x <= kBorderTolerance ? gap : gap / 2;
        const double top = unit.y <= kBorderTolerance ? gap : gap / 2;
        const double right = unit.x + unit.w >= 1 - kBorderTolerance ? gap : gap / 2;
        const double bottom = unit.y + unit.h >= 1 - kBorderTolerance ? gap : gap / 2;
        r = {r.x + left, r.y + top, r.width - left - right, r.height - top - bottom};
    }
    // Noted before the clamping and integral(), so a side used up by the gaps ends at exactly 0
    // whatever the rounding makes of it.
    const bool noWidth = r.width <= 0;
    const bool noHeight = r.height <= 0;
    r.width = std::max(r.width, 0.0);
    r.height = std::max(r.height, 0.0);
    Rect result = r.integral();
    if (noWidth)
        result.width = 0;
    if (noHeight)
        result.height = 0;
    return result;
}

} // namespace NotchCore
