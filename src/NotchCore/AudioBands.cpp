/*
 * Turns audio samples into six levels for display. Samples are mixed to mono and gathered into
 * fixed frames; a full frame is windowed, transformed, and its bin powers are averaged per band
 * and mapped from decibels to 0 to 1. The frame buffer, fill count and time of the last delivery
 * persist between calls, so the samples must arrive in order. Smoothing is a separate step that
 * works on levels the caller holds.
 */
#include "NotchCore/AudioBands.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace NotchCore {

namespace {

constexpr int kBins = Analyzer::kFrameSize / 2;

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// At 48000 Hz a bin is 46.875 Hz wide, so the edges 60, 145 and 351 Hz fall in bins 1, 3 and 7:
// band 0 is {1, 3} and band 1 is {3, 7}.
std::array<BinRange, 6> bandBins(double sampleRate)
{
    const double binWidth = sampleRate / Analyzer::kFrameSize;
    std::array<double, 7> edges{};
    for (int j = 0; j <= 6; ++j)
        edges[j] = 60.0 * std::pow(200.0, j / 6.0);

    std::array<BinRange, 6> bins{};
    for (int i = 0; i < 6; ++i) {
        // Below about 9.9 kHz the top edges lie past the last bin; capping lo as well keeps
        // every range non-empty and in order.
        int lo = std::clamp(static_cast<int>(edges[i] / binWidth), 1, kBins - 1);
        // Since lo is at most kBins - 1, lo + 1 never passes kBins and the clamp bounds stay
        // valid.
        int hi = std::clamp(static_cast<int>(edges[i + 1] / binWidth), lo + 1, kBins);
        bins[i] = {lo, hi};
    }
    return bins;
}

float bandLevel(int band, float meanPower)
{
    // The floor keeps log10 away from zero. A NaN passes through std::max here and is caught by
    // the isnan test below.
    const float db = 10.0f * std::log10(std::max(meanPower, 1e-12f));
    // For band 2 and a mean power of 1000 (30 dB) this is (5 + 30 - 5) / 45, about 0.67.
    const float level = (2.5f * static_cast<float>(band) + db - 5.0f) / 45.0f;
    if (std::isnan(level) || level < 0.0f)
        return 0.0f;
    return std::min(level, 1.0f);
}

void smoothLevels(BandLevels& levels, const BandLevels& received)
{
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const float c = levels[i];
        const float b = received[i];
        const float k = c < b ? 0.65f : 0.22f;
        levels[i] = c + k * (b - c);
    }
}

struct Analyzer::Transform {
    kiss_fftr_cfg config = nullptr;
    std::vector<float> frame = std::vector<float>(kFrameSize);
    // A real transform of 1024 samples yields 513 bins, 0 to 512, hence the extra element.
    std::vector<kiss_fft_cpx> spectrum = std::vector<kiss_fft_cpx>(kBins + 1);

    ~Transform() { kiss_fftr_free(config); }
};

Analyzer::Analyzer(double sampleRate, int interleavedChannels, BandsHandler onBands, MonotonicClock clock)
    : m_transform(std::make_unique<Transform>()), m_bins(bandBins(sampleRate)), m_window(kFrameSize),
      m_ring(kFrameSize, 0.0f), m_channels(std::max(interleavedChannels, 1)), m_onBands(std::move(onBands)),
      m_clock(clock ? std::move(clock) : MonotonicClock(steadyNanoseconds))
{
    m_transform->config = kiss_fftr_alloc(kFrameSize, 0, nullptr, nullptr);
    // The periodic Hann window with peak 1.
    for (int n = 0; n < kFrameSize; ++n)
        m_window[n] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / kFrameSize)));
    // The interval starts at construction, so a frame completed within the first 30 ms is not
    // reported.
    m_lastEmit = m_clock();
}

// Defined here because unique_ptr can only delete Transform where its type is complete.
Analyzer::~Analyzer() = default;

bool Analyzer::isReady() const
{
    return m_transform->config != nullptr;
}

void Analyzer::consume(const float* samples, std::size_t count)
{
    if (!samples || count == 0 || !isReady())
        return;
    const std::size_t step = static_cast<std::size_t>(m_channels);
    // Each call starts at channel 0, so a buffer must begin on a frame boundary. If the last frame
    // is cut after its first sample, that sample is used alone.
    for (std::size_t i = 0; i < count; i += step) {
        float x = samples[i];
        if (m_channels > 1 && i + 1 < count)
            x = (samples[i] + samples[i + 1]) * 0.5f;
        m_ring[m_filled++] = x;
        if (m_filled == kFrameSize) {
            analyze();
            m_filled = 0;
        }
    }
}

void Analyzer::analyze()
{
    const std::int64_t now = m_clock();
    // Checked before the transform, so a dropped frame costs no FFT. At 48000 Hz a frame lasts
    // 21.3 ms, so with real-time delivery about every second one is analysed.
    if (now - m_lastEmit < kMinIntervalNs)
        return;
    m_lastEmit = now;
    const BandLevels levels = levelsOf(m_ring.data());
    if (m_onBands)
        m_onBands(levels);
}

BandLevels Analyzer::levelsOf(const float* frame)
{
    BandLevels levels{};
    if (!isReady())
        return levels;
    Transform& t = *m_transform;
    for (int n = 0; n < kFrameSize; ++n)
        t.frame[n] = frame[n] * m_window[n];
    kiss_fftr(t.config, t.frame.data(), t.spectrum.data());

    for (int band = 0; band < 6; ++band) {
        const BinRange range = m_bins[band];
        float sum = 0.0f;
        for (int k = range.lo; k < range.hi; ++k) {
            // Twice the plain DFT: the level constants were set for that scaling.
            const float re = 2.0f * t.spectrum[k].r;
            const float im = 2.0f * t.spectrum[k].i;
            sum += re * re + im * im;
        }
        const int count = range.hi - range.lo;
        const float mean = count < 2 ? sum : sum / static_cast<float>(count);
        levels[band] = bandLevel(band, mean);
    }
    return levels;
}

} // namespace NotchCore
