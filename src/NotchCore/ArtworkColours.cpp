/*
 * Reduces an image to one average colour and derives two display accents from it. Pixels are
 * averaged in RGB, the mean is converted to HSB, and the accents then keep its hue while limiting
 * saturation and brightness. A missing average travels through as an empty optional and ends in
 * fixed greys. No state is kept between calls.
 */
#include "NotchCore/ArtworkColours.h"

#include <algorithm>
#include <cmath>

namespace NotchCore::ArtworkColours {

namespace {

// Raise to the lower bound first, then lower to the upper bound.
double limited(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

std::optional<RGB> averageColour(const PixelView& image)
{
    // The stride test also turns away negative strides, so rows must run forward in memory from
    // `data`.
    if (!image.data || image.width <= 0 || image.height <= 0 || image.bytesPerLine < 4 * std::ptrdiff_t(image.width))
        return std::nullopt;
    // 32-bit sums could overflow from about 16.8 million pixels at 255 each, hence 64 bits.
    std::uint64_t sums[3] = {0, 0, 0};
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* pixel = image.data + y * image.bytesPerLine;
        for (int x = 0; x < image.width; ++x, pixel += 4) {
            sums[0] += pixel[0];
            sums[1] += pixel[1];
            sums[2] += pixel[2];
        }
    }
    const double count = double(image.width) * double(image.height);
    // Rounding comes before the division by 255: a mean of 127.5 becomes 128, then about 0.502.
    const auto byte = [count](std::uint64_t sum) { return std::round(double(sum) / count) / 255.0; };
    return RGB{byte(sums[0]), byte(sums[1]), byte(sums[2])};
}

HSB toHSB(const RGB& colour)
{
    const double high = std::max({colour.red, colour.green, colour.blue});
    const double low = std::min({colour.red, colour.green, colour.blue});
    const double range = high - low;
    HSB out;
    out.brightness = high;
    out.saturation = high > 0 ? range / high : 0;
    if (range > 0) {
        // Hue counted in sixths of the circle: red starts at 0, green at 2, blue at 4. For (1, 0,
        // 0.5) the red case gives -0.5, so hue is -0.083 and wraps to 0.917.
        double sixths;
        if (high == colour.red)
            sixths = (colour.green - colour.blue) / range;
        else if (high == colour.green)
            sixths = 2 + (colour.blue - colour.red) / range;
        else
            sixths = 4 + (colour.red - colour.green) / range;
        out.hue = sixths / 6;
        if (out.hue < 0)
            out.hue += 1;
    }
    return out;
}

RGB toRGB(const HSB& colour)
{
    const double v = colour.brightness;
    const double s = colour.saturation;
    const double h = (colour.hue - std::floor(colour.hue)) * 6;
    // A tiny negative hue can round up to a full turn, making h exactly 6; the cap keeps it in the
    // last sector, where f = 1 still yields red.
    const int sector = std::min(int(h), 5);
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

std::optional<HSB> averageHSB(const PixelView& image)
{
    const auto average = averageColour(image);
    if (!average)
        return std::nullopt;
    return toHSB(*average);
}

HSB tint(const std::optional<HSB>& average)
{
    if (!average)
        return HSB{0, 0, 0.62};
    // A saturation of 0.1 is raised to 0.25 and a brightness of 0.3 to 0.58, while a brightness of
    // 0.9 stays.
    return HSB{average->hue, limited(average->saturation, 0.25, 0.6), std::max(average->brightness, 0.58)};
}

HSB cardTint(const std::optional<HSB>& average)
{
    if (!average)
        return HSB{0, 0, 0.22};
    return HSB{average->hue, limited(average->saturation, 0.2, 0.5), 0.52};
}

} // namespace NotchCore::ArtworkColours
