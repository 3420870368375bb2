#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace NotchCore {

/// Six band levels between 0 and 1, band 0 the lowest.
using BandLevels = std::array<float, 6>;

/// FFT bins lo up to but not including hi.
struct BinRange {
    int lo = 0;
    int hi = 0;
    bool operator==(const BinRange&) const = default;
};

/// The bins summed for each of the six logarithmically spaced bands (edges
/// 60 × 200^(j/6) Hz, j = 0…6) of a 1024-point transform at `sampleRate`. Bin 0 (DC) is
/// never used; every range holds at least one bin, also at very low rates.
std::array<BinRange, 6> bandBins(double sampleRate);

/// The level of band `band` from the mean power of its bins: 0 at 5 − 2.5 × band dB,
/// 1 at 50 − 2.5 × band dB, clamped to 0…1 (no energy or not a number gives 0).
float bandLevel(int band, float meanPower);

/// Moves `levels` towards one delivery of raw band levels: quickly up (0.65 of the way),
/// slowly down (0.22 of the way). The smoothing is per delivery, not per unit of time.
void smoothLevels(BandLevels& levels, const BandLevels& received);

/// Turns a stream of 32-bit float samples into band levels. It folds interleaved frames
/// to mono (the mean of the first two channels), collects frames of 1024 samples and
/// analyses a full frame at most once every 30 ms (Hann window, real FFT); a frame that
/// completes sooner is dropped. Not thread-safe: one thread feeds it and receives the
/// levels, synchronously from consume().
class Analyzer {
public:
    static constexpr int kFrameSize = 1024;
    static constexpr std::int64_t kMinIntervalNs = 30'000'001;

    /// Nanoseconds on a monotonic clock; the default reads std::chrono::steady_clock.
    using MonotonicClock = std::function<std::int64_t()>;
    using BandsHandler = std::function<void(const BandLevels&)>;

    /// `interleavedChannels` is clamped to at least 1.
    Analyzer(double sampleRate, int interleavedChannels, BandsHandler onBands, MonotonicClock clock = {});
    ~Analyzer();
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;

    /// False when the transform could not be set up; consume() then does nothing.
    bool isReady() const;
    const std::array<BinRange, 6>& bins() const { return m_bins; }
    int channels() const { return m_channels; }

    /// Takes `count` interleaved samples of one buffer.
    void consume(const float* samples, std::size_t count);

    /// The levels of one frame of kFrameSize mono samples, windowed here; no rate limit.
    BandLevels levelsOf(const float* frame);

private:
    void analyze();

    struct Transform;
    std::unique_ptr<Transform> m_transform;
    std::array<BinRange, 6> m_bins;
    std::vector<float> m_window;
    std::vector<float> m_ring;
    int m_filled = 0;
    int m_channels = 1;
    BandsHandler m_onBands;
    MonotonicClock m_clock;
    std::int64_t m_lastEmit = 0;
};

} // namespace NotchCore
