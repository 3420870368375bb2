#include "NotchCore/MirrorMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace NotchCore;

namespace {

// A frame of 32-bit pixels whose every byte is `fill`, with `pad` bytes after each row.
std::vector<std::uint8_t> frame(int width, int height, int pad, std::uint8_t fill)
{
    return std::vector<std::uint8_t>(std::size_t((width * 4 + pad) * height), fill);
}

} // namespace

TEST(MirrorMeasure, LightSample)
{
    struct Case {
        const char* what;
        int width, height, pad;
        std::uint8_t fill;
        std::optional<double> sample;
    };
    const Case cases[] = {
        {"uniform 51", 1280, 720, 0, 51, 0.2},
        {"black", 64, 48, 0, 0, 0.0},
        {"white", 64, 48, 0, 255, 1.0},
        {"one pixel", 1, 1, 0, 102, 0.4},
        {"padded rows", 33, 17, 12, 51, 0.2},
        {"no pixels", 0, 10, 0, 51, std::nullopt},
        {"no rows", 10, 0, 0, 51, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto bytes = frame(c.width, c.height, c.pad, c.fill);
        const auto sample = lightSample(bytes.empty() ? nullptr : bytes.data(), c.width, c.height, c.width * 4 + c.pad);
        ASSERT_EQ(sample.has_value(), c.sample.has_value()) << c.what;
        if (sample) {
            EXPECT_NEAR(*sample, *c.sample, 1e-12) << c.what;
        }
    }
}

TEST(MirrorMeasure, LightSampleReadsByteOneOfEverySixteenthPixelOfEverySixteenthRow)
{
    // 40 × 20: rows 0 and 16, columns 0, 16 and 32 are read; everything else is noise.
    const int width = 40, height = 20, stride = width * 4;
    std::vector<std::uint8_t> bytes(std::size_t(stride * height), 255);
    const int values[2][3] = {{0, 30, 60}, {90, 120, 150}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            bytes[std::size_t(r * 16 * stride + c * 16 * 4 + 1)] = std::uint8_t(values[r][c]);
    EXPECT_NEAR(*lightSample(bytes.data(), width, height, stride), 75.0 / 255.0, 1e-12);
}

TEST(MirrorMeasure, LightSampleStaysInsideShortRows)
{
    // A stride shorter than width × 4 (a buffer of fewer bytes per pixel described as 32-bit):
    // of columns 0 and 16 only column 0 (byte 1) lies inside a 40-byte row, so rows 0 and 16
    // give one byte each. The buffer ends right after the last byte that may be read.
    const int width = 64, height = 17, stride = 40;
    std::vector<std::uint8_t> bytes(std::size_t(stride * 16 + 2), 51);
    const auto sample = lightSample(bytes.data(), width, height, stride);
    ASSERT_TRUE(sample);
    EXPECT_NEAR(*sample, 0.2, 1e-12);
}

TEST(MirrorMeasure, BrightnessSmoothing)
{
    EXPECT_NEAR(smoothedBrightness(0.5, 0.2), 0.38, 1e-12);
    EXPECT_NEAR(smoothedBrightness(0.38, 0.2), 0.308, 1e-12);
    EXPECT_NEAR(smoothedBrightness(0.0, 1.0), 0.4, 1e-12);
}

TEST(MirrorMeasure, LightGateLetsOneMeasurementThroughEveryHalfSecond)
{
    LightGate gate;
    EXPECT_TRUE(gate.due(100.0));
    gate.mark(100.0);
    EXPECT_FALSE(gate.due(100.2));
    EXPECT_FALSE(gate.due(100.5)) << "exactly 0.5 s is not more than 0.5 s";
    EXPECT_TRUE(gate.due(100.51));
    gate.mark(100.51);
    EXPECT_FALSE(gate.due(100.9));
    gate.reset();
    EXPECT_TRUE(gate.due(100.9));
}

TEST(MirrorMeasure, PowerDb)
{
    struct Case { double rms; double db; };
    const Case cases[] = {
        {1.0, 0.0},
        {0.5, -6.0206},
        {std::pow(10.0, -30.0 / 20.0), -30.0},
        {std::pow(10.0, -60.0 / 20.0), -60.0},
        {0.0, -160.0},
        {1e-12, -160.0},
        {-1.0, -160.0},
        {std::nan(""), -160.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(powerDb(c.rms), c.db, 1e-4) << c.rms;
}

TEST(MirrorMeasure, PowerMeterReadsTheLoudestChannelSinceTheLastReading)
{
    PowerMeter meter;
    meter.reset(2);
    EXPECT_EQ(meter.read(), kSilenceDb);

    // Left a full-scale square wave (0 dB), right at half scale (−6 dB); the frame is split
    // across two calls.
    const float first[] = {1.0f, 0.5f, -1.0f};
    const float second[] = {-0.5f, 1.0f, 0.5f};
    meter.add(first, 3);
    meter.add(second, 3);
    EXPECT_NEAR(meter.read(), 0.0, 1e-9);

    // Nothing new: the previous reading holds.
    EXPECT_NEAR(meter.read(), 0.0, 1e-9);

    const float quiet[] = {0.001f, 0.0316228f, -0.001f, -0.0316228f};
    meter.add(quiet, 4);
    EXPECT_NEAR(meter.read(), -30.0, 1e-3);

    const float silence[] = {0.0f, 0.0f};
    meter.add(silence, 2);
    EXPECT_EQ(meter.read(), kSilenceDb);

    meter.add(first, 2);
    meter.reset(1);
    EXPECT_EQ(meter.read(), kSilenceDb) << "a reset forgets what came before it";
}

TEST(MirrorMeasure, LevelTarget)
{
    struct Case { double db; float target; };
    const Case cases[] = {
        {-160, 0.0f}, {-60, 0.0f}, {-55, 0.0f}, {-30, 0.5f}, {-15, 0.8f}, {-5, 1.0f}, {0, 1.0f}, {6, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(levelTarget(c.db), c.target) << c.db;
}

TEST(MirrorMeasure, LevelRisesAtOnceAndFallsByAQuarterOfTheGap)
{
    float level = 0;
    level = nextLevel(level, -15); // target 0.8
    EXPECT_FLOAT_EQ(level, 0.8f);
    const float falls[] = {0.6f, 0.45f, 0.3375f, 0.253125f};
    for (const float expected : falls) {
        level = nextLevel(level, kSilenceDb);
        EXPECT_FLOAT_EQ(level, expected);
    }
    level = nextLevel(level, -30); // target 0.5 is above the level: taken at once
    EXPECT_FLOAT_EQ(level, 0.5f);
}
