#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The two accent colours of the now-playing artwork, from the image's average colour.
namespace NotchCore::ArtworkColours {

/// A colour by hue, saturation and brightness, each 0 to 1 (hue 0 is red; greys have hue
/// and saturation 0).
struct HSB {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;

    friend bool operator==(const HSB&, const HSB&) = default;
};

/// sRGB components, 0 to 1.
struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    friend bool operator==(const RGB&, const RGB&) = default;
};

/// A view of an image held elsewhere: rows of 4-byte pixels in the byte order red, green,
/// blue, alpha, with the colour already multiplied by alpha (Qt's RGBA8888_Premultiplied).
struct PixelView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    /// Bytes from the start of one row to the next; at least 4 × width.
    std::ptrdiff_t bytesPerLine = 0;
};

/// The average of every pixel, taken to whole bytes as an 8-bit render of it would be;
/// transparent parts count as black. Nothing for an empty or malformed view.
std::optional<RGB> averageColour(const PixelView& image);

HSB toHSB(const RGB& colour);
RGB toRGB(const HSB& colour);

/// The average colour of the image as hue, saturation and brightness; nothing when it
/// has none.
std::optional<HSB> averageHSB(const PixelView& image);

/// The bright accent (equalizer bars, controls): the average's hue with saturation
/// limited to 0.25…0.6 and brightness at least 0.58; without an average colour, grey 0.62.
HSB tint(const std::optional<HSB>& average);
/// The darker card colour: the average's hue with saturation limited to 0.2…0.5 and
/// brightness 0.52; without an average colour, grey 0.22.
HSB cardTint(const std::optional<HSB>& average);

} // namespace NotchCore::ArtworkColours
