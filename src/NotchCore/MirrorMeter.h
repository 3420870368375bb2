#pragma once

#include "NotchCore/SteadyTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The numbers and verdicts of the camera and microphone check.
namespace NotchCore::MirrorMeter {

/// The power of silence, or of no microphone.
inline constexpr float kSilenceDb = -160.0f;
/// The level meter's tick.
inline constexpr double kLevelInterval = 0.05;
/// The light is measured at most this often.
inline constexpr double kLightInterval = 0.5;
/// Every 16th row and column is read.
inline constexpr int kLightStride = 16;

/// The largest average power, in dB of full scale, of the channels of `samples` (interleaved,
/// `channels` per frame, full scale ±1). kSilenceDb without samples or channels, or in silence.
float averagePowerDb(std::span<const float> samples, int channels);
/// The same for signed 16-bit samples.
float averagePowerDb(std::span<const std::int16_t> samples, int channels);
/// The power of a channel whose samples (full scale ±1) have this root mean square: 20 × log10,
/// never below kSilenceDb; zero, negative or not finite counts as silence.
float powerDb(double rms);

/// The average power of each channel of interleaved samples, read as the loudest channel, for
/// samples that arrive in pieces.
class PowerMeter {
public:
    /// Starts over with `channels` channels (at least 1); the next reading is silence.
    void reset(int channels);
    /// Adds interleaved samples, full scale ±1; a frame may be split across calls.
    void add(std::span<const float> samples);
    /// The loudest channel's power over the samples added since the previous reading; when
    /// none came in between, the previous reading again.
    float read();

private:
    std::size_t m_next = 0;
    std::vector<double> m_sums = std::vector<double>(1);
    std::vector<std::size_t> m_counts = std::vector<std::size_t>(1);
    float m_last = kSilenceDb;
};

/// The meter's target for a power: (dB + 55) ÷ 50 within 0 to 1 (−55 dB and below 0, −5 dB and
/// above 1); not a number counts as silence.
float levelTarget(float db);
/// The next meter level: it rises to the target at once and falls by a quarter of the gap.
float nextLevel(float level, float target);

/// A plane of pixels: `bytesPerPixel` bytes a pixel, rows `bytesPerRow` apart, the byte measured
/// `offset` within each pixel (a 32-bit image: 4 and 1; a luma plane: 1 and 0).
struct PixelPlane {
    std::span<const std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerRow = 0;
    int bytesPerPixel = 4;
    int offset = 1;
};

/// The light of a picture, 0 to 1: the mean of the measured byte over every 16th row and
/// column, ÷ 255. Only bytes inside both the row and the buffer are read; nothing when not one
/// byte could be.
std::optional<double> lightSample(const PixelPlane& plane);
/// The published brightness after a sample: 0.6 × the old + 0.4 × the sample.
double nextBrightness(double brightness, double sample);

/// Lets a frame be measured only when more than kLightInterval passed since the last one.
class LightThrottle {
public:
    /// True (and the moment is taken) when this frame is to be measured.
    bool admit(SteadyTime now);
    /// Whether a frame at `now` may be measured, without taking the moment.
    bool due(SteadyTime now) const;
    /// A frame was measured at `now`.
    void mark(SteadyTime now) { m_last = now; }
    /// The next frame is measured whenever it comes.
    void reset() { m_last.reset(); }

private:
    std::optional<SteadyTime> m_last;
};

enum class Access { unknown, granted, denied };

struct Verdict {
    std::string_view text;
    bool good = false;
};

/// "—" without camera access, "Too dark" below 0.22, "Too bright" above 0.82, else "Looks good".
Verdict lighting(Access camera, double brightness);
/// "—" without microphone access, "Hearing you" above 0.12, else "Quiet".
Verdict sound(Access mic, float level);
/// The lighting row's detail: the camera's name, else "Camera".
std::string lightingDetail(std::string_view cameraName);
/// The microphone row's detail: its name, else "Access is off" when denied, else "Mic".
std::string soundDetail(std::string_view micName, Access mic);
/// The camera tile without a picture: "Camera access is off" when denied, else "Starting camera…".
std::string_view cameraPlaceholder(Access camera);

inline constexpr int kBars = 16;
enum class BarColour { join, timer, track };
/// Bar `index` (0 … 15) of the level meter: lit when the level is above index × 0.0625; lit bars
/// 0 to 12 join, 13 to 15 timer; unlit ones track.
BarColour bar(int index, float level);

} // namespace NotchCore::MirrorMeter
