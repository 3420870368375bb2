#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace TestSupport {

/// Mono 16-bit sound at a sample rate.
struct Sound {
    int sampleRate = 0;
    std::vector<qint16> samples;
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
    QByteArray bytes() const;
};

/// `text` spoken by espeak-ng (US English, a little slow) and resampled to `sampleRate`;
/// nothing when espeak-ng is missing or fails.
std::optional<Sound> spoken(const QString& text, int sampleRate = 16000);

/// A sine tone of `frequency` Hz at half of full scale.
Sound tone(double frequency, double seconds, int sampleRate);

/// Writes `sound` as a WAV file; false on failure.
bool writeWav(const QString& path, const Sound& sound);
/// Reads a mono or multi-channel 16-bit WAV (the first channel); nothing when unreadable.
std::optional<Sound> readWav(const QByteArray& data);

/// Windowed-sinc resampling, good enough for speech fixtures.
Sound resampled(const Sound& sound, int sampleRate);

/// Whether a PulseAudio server answers (the test runner starts one with a null sink).
bool hasSoundServer();

} // namespace TestSupport
