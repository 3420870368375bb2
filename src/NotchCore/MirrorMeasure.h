#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace NotchCore {

/// Brightness of one frame of 32-bit pixels (four bytes each, rows `bytesPerRow` apart), 0 to
/// 1: the mean of byte 1 of the pixels at rows 0, 16, 32, … and columns 0, 16, 32, …, over
/// 255. Byte 1 is green in the blue-green-red-alpha byte order of 32-bit images on a
/// little-endian machine. No byte at or past the end of a row (the smaller of width × 4 and
/// `bytesPerRow`) is read. Absent when nothing could be read.
std::optional<double> lightSample(const std::uint8_t* bits, int width, int height, std::ptrdiff_t bytesPerRow);

/// The published brightness after one sample: 0.6 × brightness + 0.4 × sample.
double smoothedBrightness(double brightness, double sample);

/// The pace of light measurements: one is due when more than 0.5 s have passed since the
/// last one made (the first is always due). Times are seconds on a monotonic clock.
class LightGate {
public:
    static constexpr double kInterval = 0.5;
    bool due(double now) const { return !m_last || now - *m_last > kInterval; }
    /// A measurement was made at `now`.
    void mark(double now) { m_last = now; }
    void reset() { m_last.reset(); }

private:
    std::optional<double> m_last;
};

/// The floor of every power reading: silence, no samples, no channel.
constexpr double kSilenceDb = -160;

/// Power of a channel in dB of full scale, 20 × log10(rms) of samples normalised to −1…1, not
/// below kSilenceDb.
double powerDb(double rms);

/// The average power of each channel of interleaved samples, read as the loudest channel.
class PowerMeter {
public:
    /// Starts over with `channels` channels (at least 1); the next reading is silence.
    void reset(int channels);
    /// Adds interleaved samples normalised to −1…1; a frame may be split across calls.
    void add(const float* samples, std::size_t count);
    /// The loudest channel's power over the samples added since the previous reading; when
    /// none came in between, the previous reading again.
    double read();

private:
    std::size_t m_next = 0;
    std::vector<double> m_sums = std::vector<double>(1);
    std::vector<std::size_t> m_counts = std::vector<std::size_t>(1);
    double m_last = kSilenceDb;
};

/// The level a power aims at: (dB + 55) / 50, limited to 0…1.
float levelTarget(double db);
/// One tick of the level meter: rises to the target at once, falls by a quarter of the gap.
float nextLevel(float level, double db);

} // namespace NotchCore
