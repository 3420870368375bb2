/*
 * Computes opacity, blur, scale and offset from a progress value, without keeping state. pageAt()
 * takes the ends from page(), interpolates between them and turns the progress into a look.
 */
#include "Design/Transitions.h"

#include <algorithm>
#include <bit>
#include <cmath>

double Transitions::materializeOpacity(double p)
{
    return std::clamp(p, 0.0, 1.0);
}
double Transitions::materializeBlur(double p)
{
    return std::max(0.0, (1.0 - p) * kMaterializeBlur);
}
// Not clamped, so an overshooting spring shows: p = 1.1 gives 1.014.
double Transitions::materializeScale(double p)
{
    return 0.86 + 0.14 * p;
}
double Transitions::pageSlideOpacity(double p)
{
    return std::clamp(p, 0.0, 1.0);
}
double Transitions::pageSlideBlur(double p)
{
    return std::max(0.0, (1.0 - p) * kPageSlideBlur);
}

int Transitions::textureExtent(double pixels)
{
    // A hair over a whole number is float noise, not another pixel.
    const double wanted = std::ceil(pixels - 1e-6);
    // Written as a negation so that NaN also ends here, before the cast below.
    if (!(wanted >= 1.0))
        return 1;
    // The cap keeps the cast within the range of unsigned. For 100 pixels the step is 64 / 4 = 16
    // and the result 112; for 20 the step is 8 and the result 24.
    const auto n = static_cast<unsigned>(std::min(wanted, 1e8));
    const unsigned step = std::max(8u, std::bit_floor(n) / 4);
    return static_cast<int>((n + step - 1) / step * step);
}

PageTransitionEnds Transitions::page(double direction, bool reduceMotion)
{
    if (reduceMotion)
        return {{0.0, 0.0}, {0.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}, true};
    return {{kInsertOffset * direction, 0.0}, {0.0, 1.0}, {0.0, 1.0}, {-kRemoveOffset * direction, 0.0}, false};
}

QVariantMap Transitions::pageAt(double direction, bool reduceMotion, bool incoming, double t)
{
    const PageTransitionEnds ends = page(direction, reduceMotion);
    const PageSlideState from = incoming ? ends.insertionFrom : ends.removalFrom;
    const PageSlideState to = incoming ? ends.insertionTo : ends.removalTo;
    // With t past 1 the offset overshoots, while opacity and blur stay within their limits.
    const double offset = from.offset + (to.offset - from.offset) * t;
    const double progress = from.progress + (to.progress - from.progress) * t;
    return {
        {QStringLiteral("offset"), offset},
        {QStringLiteral("opacity"), pageSlideOpacity(progress)},
        {QStringLiteral("blur"), ends.fadeOnly ? 0.0 : pageSlideBlur(progress)},
    };
}
