/*
 * Checks how artwork pixels become one average colour and how that colour becomes the tint and
 * card accents. The Image fixture builds small RGBA buffers; averageColour and averageHSB reduce a
 * view of them to one colour, and tint and cardTint bound its saturation and brightness. Views
 * without usable pixels give nullopt, which the accent functions answer with fixed greys.
 */
#include "NotchCore/ArtworkColours.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NotchCore::ArtworkColours;

namespace {

// A premultiplied RGBA image filled with one pixel value, rows padded by `padding` bytes.
struct Image {
    std::vector<std::uint8_t> bytes;
    // Points into bytes, so bytes must not be resized after construction, and a copied Image would
    // still view the first one's buffer.
    PixelView view;

    Image(int width, int height, std::array<std::uint8_t, 4> pixel, int padding = 0)
    {
        const int stride = width * 4 + padding;
        // Padding keeps 0xEE, so code that ignored bytesPerLine and read it would get a different
        // average.
        bytes.assign(std::size_t(stride * height), 0xEE);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                std::copy(pixel.begin(), pixel.end(), bytes.begin() + y * stride + x * 4);
        }
        view = PixelView{bytes.data(), width, height, stride};
    }

    void set(int x, int y, std::array<std::uint8_t, 4> pixel)
    {
        std::copy(pixel.begin(), pixel.end(), bytes.begin() + y * view.bytesPerLine + x * 4);
    }
};

void expectHSB(const HSB& actual, const HSB& expected, const char* what)
{
    EXPECT_NEAR(actual.hue, expected.hue, 1e-9) << what;
    EXPECT_NEAR(actual.saturation, expected.saturation, 1e-9) << what;
    EXPECT_NEAR(actual.brightness, expected.brightness, 1e-9) << what;
}

} // namespace

TEST(ArtworkColours, AccentsFollowTheAverageColour)
{
    // Black has saturation and brightness 0, so the results are the lower bounds: 0.25 and 0.58
    // for the tint.
    const Image black(4, 4, {0, 0, 0, 255});
    expectHSB(tint(averageHSB(black.view)), {0, 0.25, 0.58}, "black tint");
    expectHSB(cardTint(averageHSB(black.view)), {0, 0.2, 0.52}, "black card");

    // Red has both at 1, which shows the upper saturation bounds, 0.6 and 0.5. The card's
    // brightness is 0.52, as it was for black.
    const Image red(3, 2, {255, 0, 0, 255});
    expectHSB(tint(averageHSB(red.view)), {0, 0.6, 1}, "red tint");
    expectHSB(cardTint(averageHSB(red.view)), {0, 0.5, 0.52}, "red card");

    expectHSB(tint(std::nullopt), {0, 0, 0.62}, "no artwork tint");
    expectHSB(cardTint(std::nullopt), {0, 0, 0.22}, "no artwork card");
    EXPECT_EQ(toRGB(tint(std::nullopt)), (RGB{0.62, 0.62, 0.62}));

    // A pale mid blue keeps its hue; its saturation is raised to the floor.
    const Image pale(1, 1, {102, 128, 153, 255});
    const HSB average = *averageHSB(pale.view);
    EXPECT_NEAR(average.hue, 210.0 / 360, 0.01);
    // Saturation is (153 - 102) / 153, or 1/3, which is above 0.25 and so passes unchanged;
    // brightness is 153 / 255 = 0.6.
    expectHSB(tint(average), {average.hue, average.saturation < 0.25 ? 0.25 : average.saturation, 0.6}, "pale tint");
}

TEST(ArtworkColours, AverageOverEveryPixelToWholeBytes)
{
    Image halves(2, 1, {255, 0, 0, 255}, 8);
    halves.set(1, 0, {0, 0, 255, 255});
    const RGB average = *averageColour(halves.view);
    EXPECT_EQ(average, (RGB{128 / 255.0, 0, 128 / 255.0})) << "127.5 goes up to a whole byte; padding is not read";
    // Equal red and blue without green is magenta, at 300 of 360 degrees.
    EXPECT_NEAR(toHSB(average).hue, 5.0 / 6, 1e-9);

    // Premultiplied: a transparent half darkens the average as the render does.
    Image faded(2, 1, {255, 255, 255, 255});
    faded.set(1, 0, {0, 0, 0, 0});
    EXPECT_EQ(*averageColour(faded.view), (RGB{128 / 255.0, 128 / 255.0, 128 / 255.0}));

    EXPECT_EQ(averageHSB(PixelView{}), std::nullopt);
    const Image empty(0, 0, {0, 0, 0, 0});
    EXPECT_EQ(averageColour(PixelView{empty.bytes.data(), 0, 3, 0}), std::nullopt);
    const Image narrow(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(averageColour(PixelView{narrow.bytes.data(), 2, 2, 4}), std::nullopt) << "rows shorter than the width";
}

TEST(ArtworkColours, HueSaturationBrightnessRoundTrip)
{
    // Includes grey and black, where the hue and, for black, the saturation formula would divide
    // by zero.
    const std::vector<RGB> colours = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {0.2, 0.4, 0.6}, {0.5, 0.5, 0.5}, {0, 0, 0},
    };
    for (const RGB& colour : colours) {
        const RGB back = toRGB(toHSB(colour));
        EXPECT_NEAR(back.red, colour.red, 1e-9);
        EXPECT_NEAR(back.green, colour.green, 1e-9);
        EXPECT_NEAR(back.blue, colour.blue, 1e-9);
    }
    expectHSB(toHSB({0, 1, 0}), {1.0 / 3, 1, 1}, "green");
    expectHSB(toHSB({0.5, 0.5, 0.5}), {0, 0, 0.5}, "grey has no hue");
}
