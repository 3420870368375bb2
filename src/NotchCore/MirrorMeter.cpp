/*
 * Computes the loudness and light values of a camera and microphone check and turns them into
 * short texts and bar colours. Power comes either from a whole buffer through averagePowerDb() or
 * from pieces through PowerMeter, and both end in powerDb(). levelTarget() maps that power to 0 to
 * 1, nextLevel() smooths it, and sound() and bar() judge a level. For light, LightThrottle sets
 * the pace, lightSample() measures, nextBrightness() smooths and lighting() judges.
 */
#include "NotchCore/MirrorMeter.h"

#include <algorithm>
#include <cmath>

namespace NotchCore::MirrorMeter {

namespace {

// Averages each channel by itself and keeps the largest result, so a silent second channel does
// not pull down a voice on the first.
template <typename Sample> float loudestChannelDb(std::span<const Sample> samples, int channels, double fullScale)
{
    if (channels <= 0)
        return kSilenceDb;
    // Integer division drops an incomplete last frame: 5 samples in 2 channels make 2 frames, and
    // the fifth is ignored.
    const std::size_t frames = samples.size() / std::size_t(channels);
    if (frames == 0)
        return kSilenceDb;
    float loudest = kSilenceDb;
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const double v = double(samples[f * std::size_t(channels) + std::size_t(c)]) / fullScale;
            sum += v * v;
        }
        loudest = std::max(loudest, powerDb(std::sqrt(sum / double(frames))));
    }
    return loudest;
}

} // namespace

float averagePowerDb(std::span<const float> samples, int channels)
{
    return loudestChannelDb(samples, channels, 1.0);
}

float averagePowerDb(std::span<const std::int16_t> samples, int channels)
{
    // Dividing by 32768 maps −32768 to exactly −1 and 32767 to just under 1.
    return loudestChannelDb(samples, channels, 32768.0);
}

float powerDb(double rms)
{
    if (!(rms > 0) || !std::isfinite(rms))
        return kSilenceDb;
    return float(std::max(20 * std::log10(rms), double(kSilenceDb)));
}

void PowerMeter::reset(int channels)
{
    const std::size_t count = std::size_t(std::max(channels, 1));
    m_sums.assign(count, 0.0);
    m_counts.assign(count, 0);
    m_next = 0;
    m_last = kSilenceDb;
}

void PowerMeter::add(std::span<const float> samples)
{
    for (const float sample : samples) {
        const double value = sample;
        m_sums[m_next] += value * value;
        ++m_counts[m_next];
        m_next = (m_next + 1) % m_sums.size();
    }
}

float PowerMeter::read()
{
    bool any = false;
    float loudest = kSilenceDb;
    for (std::size_t c = 0; c < m_sums.size(); ++c) {
        // Skipping an empty channel avoids dividing zero by zero.
        if (m_counts[c] == 0)
            continue;
        any = true;
        loudest = std::max(loudest, powerDb(std::sqrt(m_sums[c] / double(m_counts[c]))));
        m_sums[c] = 0;
        m_counts[c] = 0;
    }
    // Without new samples m_last stays, so a tick that falls between two audio buffers does not
    // drop the meter to silence.
    if (any)
        m_last = loudest;
    return m_last;
}

float levelTarget(float db)
{
    // clamp would hand NaN back, because its comparisons are all false for it.
    if (std::isnan(db))
        return 0;
    return std::clamp((db + 55) / 50, 0.0f, 1.0f);
}

float nextLevel(float level, float target)
{
    if (target > level)
        return target;
    return level + (target - level) * 0.25f;
}

std::optional<double> lightSample(const PixelPlane& p)
{
    if (p.width <= 0 || p.height <= 0 || p.bytesPerRow <= 0 || p.bytesPerPixel <= 0 || p.offset < 0
        || p.offset >= p.bytesPerPixel)
        return std::nullopt;
    const auto size = std::ptrdiff_t(p.bytes.size());
    // A byte counts only inside its own row, so a pixel format narrower than assumed never
    // reads into the next row or past the buffer.
    const std::ptrdiff_t rowEnd = std::min(p.bytesPerRow, std::ptrdiff_t(p.width) * p.bytesPerPixel);
    std::uint64_t sum = 0, count = 0;
    for (std::ptrdiff_t y = 0; y < p.height; y += kLightStride) {
        const std::ptrdiff_t row = y * p.bytesPerRow;
        if (row >= size)
            break;
        for (std::ptrdiff_t x = 0; x < p.width; x += kLightStride) {
            const std::ptrdiff_t column = x * p.bytesPerPixel + p.offset;
            // The buffer may end inside a row. With 256-byte rows, row 16 starts at 4096; in a
            // buffer of 4100 bytes its first sample (4097) counts and the next (4161) stops the
            // row.
            if (column >= rowEnd || row + column >= size)
                break;
            sum += p.bytes[std::size_t(row + column)];
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return double(sum) / double(count) / 255.0;
}

double nextBrightness(double brightness, double sample)
{
    return 0.6 * brightness + 0.4 * sample;
}

bool LightThrottle::due(SteadyTime now) const
{
    // The comparison is strict, so a frame exactly kLightInterval after the last one is still
    // refused.
    return !m_last || (now - *m_last).count() > kLightInterval;
}

bool LightThrottle::admit(SteadyTime now)
{
    // A refused frame leaves m_last alone, so the wait runs from the last measured frame and a
    // steady stream cannot keep postponing it.
    if (!due(now))
        return false;
    m_last = now;
    return true;
}

Verdict lighting(Access camera, double brightness)
{
    if (camera != Access::granted)
        return {"—", false};
    // Both bounds are strict: 0.22 and 0.82 themselves look good.
    if (brightness < 0.22)
        return {"Too dark", false};
    if (brightness > 0.82)
        return {"Too bright", false};
    return {"Looks good", true};
}

Verdict sound(Access mic, float level)
{
    if (mic != Access::granted)
        return {"—", false};
    // By levelTarget(), a steady level of 0.12 corresponds to −49 dB.
    if (level > 0.12f)
        return {"Hearing you", true};
    return {"Quiet", false};
}

std::string lightingDetail(std::string_view cameraName)
{
    return cameraName.empty() ? "Camera" : std::string(cameraName);
}

std::string soundDetail(std::string_view micName, Access mic)
{
    if (!micName.empty())
        return std::string(micName);
    return mic == Access::denied ? "Access is off" : "Mic";
}

std::string_view cameraPlaceholder(Access camera)
{
    return camera == Access::denied ? "Camera access is off" : "Starting camera…";
}

BarColour bar(int index, float level)
{
    // At level 0.5 bars 0 to 7 are lit, since bar 8 needs more than 0.5. At level 0 even bar 0
    // stays unlit.
    if (!(level > float(index) * 0.0625f))
        return BarColour::track;
    return index <= 12 ? BarColour::join : BarColour::timer;
}

} // namespace NotchCore::MirrorMeter
