/*
 * Reduces a camera frame to one brightness value and audio samples to a meter level. Audio runs
 * through PowerMeter: add() sums squares per channel, read() turns them into the loudest channel's
 * power and empties the sums, and nextLevel() moves the level towards that power's target. reset()
 * sizes the sums, so it must precede add() whenever the channel count changes.
 */
#include "NotchCore/MirrorMeasure.h"

#include <algorithm>
#include <cmath>

namespace NotchCore {

namespace {
constexpr int kStep = 16;
constexpr int kBytesPerPixel = 4;
constexpr int kByteOffset = 1;
} // namespace

std::optional<double> lightSample(const std::uint8_t* bits, int width, int height, std::ptrdiff_t bytesPerRow)
{
    if (!bits || width <= 0 || height <= 0 || bytesPerRow <= 0)
        return std::nullopt;
    // A row may be padded past its pixels, or (for a stride that lies) shorter than them.
    const std::ptrdiff_t rowEnd = std::min<std::ptrdiff_t>(std::ptrdiff_t(width) * kBytesPerPixel, bytesPerRow);
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    for (int y = 0; y < height; y += kStep) {
        const std::uint8_t* row = bits + std::ptrdiff_t(y) * bytesPerRow;
        for (std::ptrdiff_t x = 0; x < width; x += kStep) {
            const std::ptrdiff_t at = x * kBytesPerPixel + kByteOffset;
            // With bytesPerRow 100 and width 64, columns 0 and 16 (bytes 1 and 65) count, while
            // column 32 (byte 129) ends the row.
            if (at >= rowEnd)
                break;
            sum += row[at];
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return double(sum) / double(count) / 255.0;
}

double smoothedBrightness(double brightness, double sample)
{
    return 0.6 * brightness + 0.4 * sample;
}

double powerDb(double rms)
{
    // Written negated so that NaN is caught here too.
    if (!(rms > 0))
        return kSilenceDb;
    return std::max(20.0 * std::log10(rms), kSilenceDb);
}

void PowerMeter::reset(int channels)
{
    const std::size_t count = std::size_t(std::max(channels, 1));
    m_sums.assign(count, 0.0);
    m_counts.assign(count, 0);
    m_next = 0;
    m_last = kSilenceDb;
}

void PowerMeter::add(const float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const double value = samples[i];
        m_sums[m_next] += value * value;
        ++m_counts[m_next];
        // m_next outlives the call, so a buffer ending mid-frame resumes at the right channel.
        // m_sums is never empty, which keeps the modulo valid.
        m_next = (m_next + 1) % m_sums.size();
    }
}

double PowerMeter::read()
{
    bool any = false;
    double loudest = kSilenceDb;
    for (std::size_t c = 0; c < m_sums.size(); ++c) {
        if (m_counts[c] == 0)
            continue;
        any = true;
        loudest = std::max(loudest, powerDb(std::sqrt(m_sums[c] / double(m_counts[c]))));
        m_sums[c] = 0;
        m_counts[c] = 0;
    }
    if (any)
        m_last = loudest;
    return m_last;
}

float levelTarget(double db)
{
    // −30 dB gives 25 / 50 = 0.5.
    return float(std::clamp((db + 55.0) / 50.0, 0.0, 1.0));
}

float nextLevel(float level, double db)
{
    const float target = levelTarget(db);
    if (target > level)
        return target;
    return level + (target - level) * 0.25f;
}

} // namespace NotchCore
