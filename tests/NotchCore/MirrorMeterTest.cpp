#include "NotchCore/MirrorMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

using namespace NotchCore;
using namespace NotchCore::MirrorMeter;

namespace {

// A 32-bit image of `width` × `height` with `padding` bytes after each row, every byte `fill`.
std::vector<std::uint8_t> image(int width, int height, int padding, std::uint8_t fill)
{
    return std::vector<std::uint8_t>(std::size_t(width * 4 + padding) * std::size_t(height), fill);
}

} // namespace

TEST(MirrorMeter, LevelFromPower)
{
    const std::pair<float, float> targets[] = {
        {-30, 0.5f}, {-60, 0},  {-55, 0},           {-5, 1},
        {0, 1},      {-160, 0}, {std::nanf(""), 0}, {-std::numeric_limits<float>::infinity(), 0},
        {-15, 0.8f}, {6, 1},
    };
    for (const auto& [db, target] : targets)
        EXPECT_FLOAT_EQ(levelTarget(db), target) << db;

    // Rises at once, falls by a quarter of the gap each tick.
    float level = nextLevel(0, 0.8f);
    EXPECT_FLOAT_EQ(level, 0.8f);
    for (float expected : {0.6f, 0.45f, 0.3375f}) {
        level = nextLevel(level, 0);
        EXPECT_FLOAT_EQ(level, expected);
    }
    EXPECT_FLOAT_EQ(nextLevel(0.3375f, 0.5f), 0.5f);

    // The same driven by powers: −15 dB aims at 0.8, silence lets it fall, −30 dB lifts it to 0.5.
    level = nextLevel(0, levelTarget(-15));
    EXPECT_FLOAT_EQ(level, 0.8f);
    for (float expected : {0.6f, 0.45f, 0.3375f, 0.253125f}) {
        level = nextLevel(level, levelTarget(kSilenceDb));
        EXPECT_FLOAT_EQ(level, expected);
    }
    EXPECT_FLOAT_EQ(nextLevel(level, levelTarget(-30)), 0.5f);
}

TEST(MirrorMeter, PowerOfAnRms)
{
    const std::pair<double, float> cases[] = {
        {1.0, 0.0f},
        {0.5, -6.0206f},
        {std::pow(10.0, -30.0 / 20.0), -30.0f},
        {std::pow(10.0, -60.0 / 20.0), -60.0f},
        {0.0, -160.0f},
        {1e-12, -160.0f},
        {-1.0, -160.0f},
        {std::nan(""), -160.0f},
        {std::numeric_limits<double>::infinity(), -160.0f},
    };
    for (const auto& [rms, db] : cases)
        EXPECT_NEAR(powerDb(rms), db, 1e-4) << rms;
}

TEST(MirrorMeter, PowerMeterReadsTheLoudestChannelSinceTheLastReading)
{
    PowerMeter meter;
    meter.reset(2);
    EXPECT_EQ(meter.read(), kSilenceDb);

    // Left a full-scale square wave (0 dB), right at half scale (−6 dB); the frame is split
    // across two calls.
    const float first[] = {1.0f, 0.5f, -1.0f};
    const float second[] = {-0.5f, 1.0f, 0.5f};
    meter.add(first);
    meter.add(second);
    EXPECT_NEAR(meter.read(), 0.0, 1e-6);

    // Nothing new: the previous reading holds.
    EXPECT_NEAR(meter.read(), 0.0, 1e-6);

    const float quiet[] = {0.001f, 0.0316228f, -0.001f, -0.0316228f};
    meter.add(quiet);
    EXPECT_NEAR(meter.read(), -30.0, 1e-3);

    const float silence[] = {0.0f, 0.0f};
    meter.add(silence);
    EXPECT_EQ(meter.read(), kSilenceDb);

    meter.add(std::span(first, 2));
    meter.reset(1);
    EXPECT_EQ(meter.read(), kSilenceDb) << "a reset forgets what came before it";
}

TEST(MirrorMeter, AveragePowerOfTheLoudestChannel)
{
    std::vector<float> stereo;
    for (int i = 0; i < 4800; ++i) {
        stereo.push_back(0.0f); // left: silent
        stereo.push_back(float(std::sin(2 * std::numbers::pi * 440 * i / 48000.0))); // right: full-scale sine
    }
    EXPECT_NEAR(averagePowerDb(stereo, 2), -3.01f, 0.01f);
    EXPECT_FLOAT_EQ(averagePowerDb(std::vector<float>(100, 0.5f), 1), float(10 * std::log10(0.25)));
    EXPECT_FLOAT_EQ(averagePowerDb(std::vector<float>(100, 0.0f), 1), kSilenceDb);
    EXPECT_FLOAT_EQ(averagePowerDb(std::vector<float>{}, 1), kSilenceDb);
    EXPECT_FLOAT_EQ(averagePowerDb(std::vector<float>{1, 1}, 0), kSilenceDb) << "no channel";
    EXPECT_FLOAT_EQ(averagePowerDb(std::vector<float>(10, 1e-30f), 1), kSilenceDb) << "never below silence";

    const std::vector<std::int16_t> full(64, -32768);
    EXPECT_FLOAT_EQ(averagePowerDb(full, 1), 0);
    EXPECT_NEAR(averagePowerDb(std::vector<std::int16_t>(64, 3277), 2), 20 * std::log10(3277 / 32768.0), 1e-4);
}

TEST(MirrorMeter, LightOfAPicture)
{
    // A uniform picture of byte 51 is 0.2; from 0.5 the brightness goes to 0.38.
    auto pixels = image(1280, 720, 0, 51);
    const auto sample = lightSample(PixelPlane{pixels, 1280, 720, 1280 * 4});
    ASSERT_TRUE(sample);
    EXPECT_DOUBLE_EQ(*sample, 0.2);
    EXPECT_DOUBLE_EQ(nextBrightness(0.5, *sample), 0.38);

    // Only byte 1 of every 16th pixel of every 16th row is read: 80 × 45 of them.
    auto grid = image(1280, 720, 64, 0);
    for (int y = 0; y < 720; y += 16)
        for (int x = 0; x < 1280; x += 16)
            grid[std::size_t(y * (1280 * 4 + 64) + x * 4 + 1)] = 255;
    EXPECT_DOUBLE_EQ(*lightSample(PixelPlane{grid, 1280, 720, 1280 * 4 + 64}), 1.0);

    // A luma plane: one byte a pixel, the byte itself.
    std::vector<std::uint8_t> luma(33 * 17, 255);
    EXPECT_DOUBLE_EQ(*lightSample(PixelPlane{luma, 33, 17, 33, 1, 0}), 1.0);

    EXPECT_DOUBLE_EQ(nextBrightness(0.38, 0.2), 0.308);
    EXPECT_DOUBLE_EQ(nextBrightness(0.0, 1.0), 0.4);

    struct Case {
        const char* what;
        int width, height, padding;
        std::uint8_t fill;
        std::optional<double> sample;
    };
    const Case cases[] = {
        {"black", 64, 48, 0, 0, 0.0},
        {"white", 64, 48, 0, 255, 1.0},
        {"one pixel", 1, 1, 0, 102, 0.4},
        {"padded rows", 33, 17, 12, 51, 0.2},
        {"no pixels", 0, 10, 0, 51, std::nullopt},
        {"no rows", 10, 0, 0, 51, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto bytes = image(c.width, c.height, c.padding, c.fill);
        const auto light = lightSample(PixelPlane{bytes, c.width, c.height, c.width * 4 + c.padding});
        ASSERT_EQ(light.has_value(), c.sample.has_value()) << c.what;
        if (light) {
            EXPECT_NEAR(*light, *c.sample, 1e-12) << c.what;
        }
    }

    // 40 × 20: rows 0 and 16, columns 0, 16 and 32 are read; everything else is noise.
    const int width = 40, height = 20, stride = width * 4;
    std::vector<std::uint8_t> bytes(std::size_t(stride * height), 255);
    const int values[2][3] = {{0, 30, 60}, {90, 120, 150}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            bytes[std::size_t(r * 16 * stride + c * 16 * 4 + 1)] = std::uint8_t(values[r][c]);
    EXPECT_NEAR(*lightSample(PixelPlane{bytes, width, height, stride}), 75.0 / 255.0, 1e-12);
}

TEST(MirrorMeter, LightNeverReadsPastARowOrTheBuffer)
{
    // Three bytes a pixel described as four: column 32 would read byte 129 of a 121-byte row,
    // that is byte 8 of the next row. Those bytes are 200 and must never count.
    const int width = 40, height = 20, stride = width * 3 + 1;
    std::vector<std::uint8_t> narrow(std::size_t(stride * height), 51);
    for (int y = 0; y < height; ++y)
        narrow[std::size_t(y * stride + 8)] = 200;
    const auto sample = lightSample(PixelPlane{narrow, width, height, stride});
    ASSERT_TRUE(sample);
    EXPECT_DOUBLE_EQ(*sample, 0.2);

    // A buffer shorter than its rows say: only what is there is read.
    std::vector<std::uint8_t> cut(100, 51);
    EXPECT_DOUBLE_EQ(*lightSample(PixelPlane{cut, 64, 64, 256}), 0.2);

    // A stride shorter than width × 4: of columns 0 and 16 only column 0 (byte 1) lies inside a
    // 40-byte row, so rows 0 and 16 give one byte each. The buffer ends right after the last
    // byte that may be read.
    std::vector<std::uint8_t> shortRows(40 * 16 + 2, 51);
    EXPECT_NEAR(*lightSample(PixelPlane{shortRows, 64, 17, 40}), 0.2, 1e-12);

    std::vector<std::uint8_t> none;
    EXPECT_FALSE(lightSample(PixelPlane{none, 64, 64, 256}));
    EXPECT_FALSE(lightSample(PixelPlane{cut, 0, 10, 256}));
    EXPECT_FALSE(lightSample(PixelPlane{cut, 10, 10, 0}));
    EXPECT_FALSE(lightSample(PixelPlane{cut, 10, 10, 40, 4, -1}));
    EXPECT_FALSE(lightSample(PixelPlane{cut, 10, 10, 40, 4, 4})) << "an offset outside the pixel";
}

TEST(MirrorMeter, LightIsMeasuredTwiceASecondAtMost)
{
    LightThrottle throttle;
    const std::pair<double, bool> frames[] = {{0, true},    {0.3, false}, {0.5, false},
                                              {0.51, true}, {0.9, false}, {1.2, true}};
    for (const auto& [t, measured] : frames)
        EXPECT_EQ(throttle.admit(SteadyTime(t)), measured) << t;

    // Asking does not take the moment; marking does, and a reset forgets it.
    LightThrottle gate;
    EXPECT_TRUE(gate.due(SteadyTime(100.0)));
    gate.mark(SteadyTime(100.0));
    EXPECT_FALSE(gate.due(SteadyTime(100.2)));
    EXPECT_FALSE(gate.due(SteadyTime(100.5))) << "exactly 0.5 s is not more than 0.5 s";
    EXPECT_TRUE(gate.due(SteadyTime(100.51)));
    EXPECT_TRUE(gate.due(SteadyTime(100.51)));
    gate.mark(SteadyTime(100.51));
    EXPECT_FALSE(gate.due(SteadyTime(100.9)));
    gate.reset();
    EXPECT_TRUE(gate.due(SteadyTime(100.9)));
}

TEST(MirrorMeter, Verdicts)
{
    const std::tuple<Access, double, const char*, bool> light[] = {
        {Access::unknown, 0.5, "—", false},           {Access::denied, 0.5, "—", false},
        {Access::granted, 0.2199, "Too dark", false}, {Access::granted, 0.22, "Looks good", true},
        {Access::granted, 0.82, "Looks good", true},  {Access::granted, 0.8201, "Too bright", false},
    };
    for (const auto& [access, brightness, text, good] : light) {
        EXPECT_EQ(lighting(access, brightness).text, text) << brightness;
        EXPECT_EQ(lighting(access, brightness).good, good) << brightness;
    }
    const std::tuple<Access, float, const char*, bool> mic[] = {
        {Access::denied, 0.9f, "—", false},
        {Access::granted, 0.5f, "Hearing you", true},
        {Access::granted, 0.12f, "Quiet", false},
        {Access::granted, 0.0f, "Quiet", false},
    };
    for (const auto& [access, level, text, good] : mic) {
        EXPECT_EQ(sound(access, level).text, text) << level;
        EXPECT_EQ(sound(access, level).good, good) << level;
    }

    EXPECT_EQ(lightingDetail(""), "Camera");
    EXPECT_EQ(lightingDetail("Integrated Camera"), "Integrated Camera");
    EXPECT_EQ(soundDetail("", Access::denied), "Access is off");
    EXPECT_EQ(soundDetail("", Access::unknown), "Mic");
    EXPECT_EQ(soundDetail("USB Mic", Access::denied), "USB Mic");
    EXPECT_EQ(cameraPlaceholder(Access::denied), "Camera access is off");
    EXPECT_EQ(cameraPlaceholder(Access::unknown), "Starting camera…");
}

TEST(MirrorMeter, LevelBars)
{
    const auto lit = [](float level) {
        std::string bars;
        for (int i = 0; i < kBars; ++i)
            bars += bar(i, level) == BarColour::join ? 'j' : bar(i, level) == BarColour::timer ? 't' : '.';
        return bars;
    };
    EXPECT_EQ(lit(0.5f), "jjjjjjjj........");
    EXPECT_EQ(lit(0.9f), "jjjjjjjjjjjjjtt.");
    EXPECT_EQ(lit(1.0f), "jjjjjjjjjjjjjttt");
    EXPECT_EQ(lit(0.0f), "................");
    EXPECT_EQ(lit(0.0625f), "j...............");
}
