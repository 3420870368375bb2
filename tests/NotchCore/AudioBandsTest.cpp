/*
 * Checks the path from audio samples to six band levels: the spectrum bins a band covers at a
 * sample rate, the mapping of power to a level from 0 to 1, the smoothing between frames, and the
 * Analyzer that joins samples into frames and emits levels. The Analyzer tests feed it generated
 * sine tones and look for the loudest band. A hand-moved clock makes its 30 ms limit testable
 * without waiting.
 */
#include "NotchCore/AudioBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace NotchCore {
// Has to be in NotchCore, the namespace of BinRange, for GoogleTest to find it by
// argument-dependent lookup. The form shows that hi is excluded.
inline void PrintTo(const BinRange& r, std::ostream* out)
{
    *out << r.lo << "..<" << r.hi;
}
} // namespace NotchCore

using namespace NotchCore;

namespace {

// Gives count samples per channel, interleaved, with the same signal on each channel; tests that
// need them to differ scale the result afterwards.
std::vector<float> sine(double frequency, double sampleRate, std::size_t count, float amplitude = 0.5f,
                        int channels = 1)
{
    std::vector<float> samples(count * channels);
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] =
                amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate));
    return samples;
}

// A monotonic clock the test moves by hand, in nanoseconds.
struct ManualClock {
    std::int64_t now = 1'000'000'000;
    Analyzer::MonotonicClock fn()
    {
        // Captures this, so the clock must stay in place and outlive the analyzer; the tests
        // declare it first.
        return [this] { return now; };
    }
};

// Returns the first index on a tie, so all-zero levels give 0; silence needs a check of its own.
std::size_t loudest(const BandLevels& levels)
{
    return static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
}

} // namespace

TEST(AudioBands, BandBinsForCommonRates)
{
    struct Case {
        double rate;
        std::array<BinRange, 6> bins;
    };
    // A bin is rate / 1024 wide: 46.875 Hz at 48000 and twice that at 96000, where the ranges are
    // about half as long. The two lowest bands then share bin 1 so that neither is empty.
    const Case cases[] = {
        {44100, {{{1, 3}, {3, 8}, {8, 19}, {19, 47}, {47, 115}, {115, 278}}}},
        {48000, {{{1, 3}, {3, 7}, {7, 18}, {18, 43}, {43, 105}, {105, 256}}}},
        {96000, {{{1, 2}, {1, 3}, {3, 9}, {9, 21}, {21, 52}, {52, 128}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bandBins(c.rate), c.bins) << c.rate << " Hz";
}

TEST(AudioBands, BandBinsStayValidAtLowRates)
{
    // At 8000 Hz the bins end at 4000 Hz, below where the top band starts at common rates, so its
    // range must be pulled back to stay inside the bins and not be empty.
    for (double rate : {8000.0, 9000.0, 1000.0, 16000.0}) {
        for (const BinRange& r : bandBins(rate)) {
            EXPECT_GE(r.lo, 1) << rate;
            EXPECT_LT(r.lo, r.hi) << rate;
            EXPECT_LE(r.hi, 512) << rate;
        }
    }
}

TEST(AudioBands, BandLevelTable)
{
    struct Case {
        int band;
        float power;
        float level;
    };
    // The rows fit (dB + 2.5 * band - 5) / 45, held between 0 and 1, where dB is 10 *
    // log10(power). Band 0 at 27.5 dB gives 22.5 / 45 = 0.5. Higher bands get a boost, 12.5 dB for
    // band 5. Zero power and NaN need care, as neither has a usable logarithm.
    const Case cases[] = {
        {0, 0.0f, 0.0f}, // no energy
        {0, 1e-12f, 0.0f},
        {0, 1e5f, 1.0f}, // 50 dB fills band 0
        {0, 1e7f, 1.0f}, // clamped
        {2, 1e4f * std::sqrt(10.0f), 1.0f}, // 45 dB fills band 2
        {2, 1.0f, 0.0f}, // 0 dB empties band 2
        {0, std::pow(10.0f, 2.75f), 0.5f}, // 27.5 dB is half of band 0
        {5, std::pow(10.0f, 1.0f), (12.5f + 10.0f - 5.0f) / 45.0f},
        {0, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(bandLevel(c.band, c.power), c.level, 1e-5f) << "band " << c.band << ", power " << c.power;
}

// A rise covers 0.65 of the remaining distance and a fall 0.22 of it. From 0 to 1 that gives 0.65,
// then 0.65 + 0.35 * 0.65 = 0.8775; from 1 to 0 it gives 0.78, then 0.78 * 0.78 = 0.6084.
TEST(AudioBands, SmoothingRisesQuicklyAndFallsSlowly)
{
    BandLevels levels{};
    const BandLevels ones{1, 1, 1, 1, 1, 1};
    smoothLevels(levels, ones);
    EXPECT_FLOAT_EQ(levels[0], 0.65f);
    smoothLevels(levels, ones);
    EXPECT_FLOAT_EQ(levels[5], 0.8775f);

    levels = ones;
    smoothLevels(levels, BandLevels{});
    EXPECT_FLOAT_EQ(levels[0], 0.78f);
    smoothLevels(levels, BandLevels{});
    EXPECT_FLOAT_EQ(levels[3], 0.6084f);

    // Each band moves on its own; an equal value stays.
    levels = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    smoothLevels(levels, {1, 0, 0.5f, 1, 0, 0.5f});
    EXPECT_FLOAT_EQ(levels[0], 0.825f);
    EXPECT_FLOAT_EQ(levels[1], 0.39f);
    EXPECT_FLOAT_EQ(levels[2], 0.5f);
}

TEST(AudioBands, ToneLightsItsBand)
{
    struct Case {
        double rate;
        double frequency;
        std::size_t band;
    };
    // 1000 Hz at 48000 falls at bin 21.3, inside band 3's 18..<43; 6000 Hz at 96000 falls at bin
    // 64, inside band 5's 52..<128.
    const Case cases[] = {
        {48000, 100, 0},  {48000, 250, 1},  {48000, 550, 2},  {48000, 1000, 3},
        {48000, 3000, 4}, {48000, 8000, 5}, {44100, 1000, 3}, {96000, 6000, 5},
    };
    for (const Case& c : cases) {
        Analyzer analyzer(c.rate, 1, {});
        const std::vector<float> tone = sine(c.frequency, c.rate, Analyzer::kFrameSize);
        const BandLevels levels = analyzer.levelsOf(tone.data());
        EXPECT_EQ(loudest(levels), c.band) << c.frequency << " Hz at " << c.rate;
        EXPECT_GT(levels[c.band], 0.6f) << c.frequency << " Hz at " << c.rate;
    }
}

TEST(AudioBands, SilenceGivesZeros)
{
    Analyzer analyzer(48000, 2, {});
    // One frame of kFrameSize samples is enough even for a two-channel analyzer, as levelsOf()
    // works on a frame already folded to mono.
    const std::vector<float> silence(Analyzer::kFrameSize, 0.0f);
    EXPECT_EQ(analyzer.levelsOf(silence.data()), BandLevels{});
}

TEST(AudioBands, FramesCompleteEvery1024MonoSamplesAtMostEvery30ms)
{
    ManualClock clock;
    std::vector<BandLevels> emitted;
    Analyzer analyzer(
        48000, 1, [&](const BandLevels& l) { emitted.push_back(l); }, clock.fn());
    const std::vector<float> tone = sine(1000, 48000, Analyzer::kFrameSize);

    // A frame within 30 ms of creation is dropped.
    clock.now += 20'000'000;
    analyzer.consume(tone.data(), tone.size());
    EXPECT_EQ(emitted.size(), 0u);

    // 30 ms exactly is still too soon; one nanosecond more is not.
    clock.now += 10'000'000;
    analyzer.consume(tone.data(), tone.size());
    EXPECT_EQ(emitted.size(), 0u);
    // The wait is counted from creation here, so the two dropped frames did not restart it.
    clock.now += 1;
    analyzer.consume(tone.data(), tone.size());
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(loudest(emitted[0]), 3u);

    // A frame that fills across buffers emits once it is complete.
    clock.now += 40'000'000;
    analyzer.consume(tone.data(), 1000);
    EXPECT_EQ(emitted.size(), 1u);
    analyzer.consume(tone.data() + 1000, 24);
    EXPECT_EQ(emitted.size(), 2u);

    // Two frames completing within 30 ms: the second is dropped.
    const std::vector<float> two = sine(1000, 48000, 2 * Analyzer::kFrameSize);
    clock.now += 40'000'000;
    // The clock stands still during the call, so the second frame completes 0 ns after the first.
    analyzer.consume(two.data(), two.size());
    EXPECT_EQ(emitted.size(), 3u);
}

TEST(AudioBands, FoldsTheFirstTwoChannels)
{
    struct Case {
        const char* what;
        int channels;
        std::vector<float> gains; // per channel
        bool silent;
    };
    // The channels are mixed into one signal, so opposite phases add up to silence, and a third
    // channel has no part in it.
    const Case cases[] = {
        {"stereo, same on both", 2, {1, 1}, false},
        {"stereo, opposite phases cancel", 2, {1, -1}, true},
        {"stereo, left only", 2, {1, 0}, false},
        {"three channels, only the third", 3, {0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        std::vector<BandLevels> emitted;
        Analyzer analyzer(
            48000, c.channels, [&](const BandLevels& l) { emitted.push_back(l); }, clock.fn());
        std::vector<float> samples = sine(1000, 48000, Analyzer::kFrameSize, 0.5f, c.channels);
        // Samples are interleaved, so i % channels is the channel a sample belongs to.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] *= c.gains[i % c.channels];
        // Past the 30 ms limit, so the single frame is emitted and a silent case still yields
        // levels to compare.
        clock.now += 50'000'000;
        analyzer.consume(samples.data(), samples.size());
        ASSERT_EQ(emitted.size(), 1u) << c.what;
        if (c.silent)
            EXPECT_EQ(emitted[0], BandLevels{}) << c.what;
        else
            EXPECT_EQ(loudest(emitted[0]), 3u) << c.what;
    }
}
