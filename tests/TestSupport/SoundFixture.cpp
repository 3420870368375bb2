/*
 * Makes mono 16-bit test sound, from a sine formula or the espeak-ng program, and converts it to
 * and from WAV and between sample rates. Speech takes the longest path: the program's output goes
 * through readWav and then resampled, so it ends at the rate the caller asked for. The functions
 * share no state; missing programs and failed input or output show up as an empty optional or
 * false.
 */
#include "SoundFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace TestSupport {

QByteArray Sound::bytes() const
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * sizeof(qint16)));
}

std::optional<Sound> spoken(const QString& text, int sampleRate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        return std::nullopt;
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("130"),
                  QStringLiteral("--stdout"), text});
    // The WAV arrives on standard output, which QProcess buffers during the wait, so one read
    // afterwards gets all of it.
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        return std::nullopt;
    const std::optional<Sound> sound = readWav(espeak.readAllStandardOutput());
    if (!sound)
        return std::nullopt;
    return resampled(*sound, sampleRate);
}

Sound tone(double frequency, double seconds, int sampleRate)
{
    Sound sound;
    sound.sampleRate = sampleRate;
    // A fraction of a sample is dropped: 0.1 s at 11025 Hz gives 1102 samples.
    sound.samples.resize(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = static_cast<qint16>(
            16383.0 * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
    return sound;
}

bool writeWav(const QString& path, const Sound& sound)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const quint32 dataBytes = static_cast<quint32>(sound.samples.size() * 2);
    QByteArray header;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    header.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header: 100 samples make 200
    // data bytes and a size of 236.
    u32(36 + dataBytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(static_cast<quint32>(sound.sampleRate));
    u32(static_cast<quint32>(sound.sampleRate * 2));
    u16(2);
    u16(16);
    header.append("data");
    u32(dataBytes);
    // The WAV is little-endian, as is every machine this runs on.
    return file.write(header) == header.size() && file.write(sound.bytes()) == qint64(dataBytes);
}

std::optional<Sound> readWav(const QByteArray& data)
{
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return std::nullopt;
    Sound sound;
    int channels = 1;
    qsizetype at = 12;
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        quint32 size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && body + 16 <= data.size()) {
            channels = qFromLittleEndian<quint16>(data.constData() + body + 2);
            sound.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(data.constData() + body + 4));
        } else if (id == "data") {
            // A stream written to a pipe does not know its length beforehand.
            if (size == 0xFFFFFFFF || body + qsizetype(size) > data.size())
                size = static_cast<quint32>(data.size() - body);
            // A frame holds one sample per channel: 10 bytes of stereo give 2 frames, and the odd
            // 2 bytes are dropped. The max keeps a header with zero channels from dividing by
            // zero.
            const std::size_t frames = size / (2 * std::max(channels, 1));
            sound.samples.resize(frames);
            for (std::size_t i = 0; i < frames; ++i)
                sound.samples[i] = qFromLittleEndian<qint16>(data.constData() + body + i * 2 * channels);
            // The rate is still 0 when no format chunk came before the data, so such input gives
            // nothing.
            return sound.sampleRate > 0 ? std::optional<Sound>(sound) : std::nullopt;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

Sound resampled(const Sound& sound, int sampleRate)
{
    if (sound.sampleRate == sampleRate)
        return sound;
    const double ratio = double(sampleRate) / sound.sampleRate;
    // Going down, the filter must also remove what the lower rate cannot hold, or it would fold
    // back as false tones: 48000 to 16000 Hz gives about 0.317. Going up, it stays at 0.95.
    const double cutoff = std::min(1.0, ratio) * 0.95;
    constexpr int kHalf = 32;
    Sound out;
    out.sampleRate = sampleRate;
    out.samples.resize(static_cast<std::size_t>(sound.samples.size() * ratio));
    const long n = static_cast<long>(sound.samples.size());
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        const double t = i / ratio;
        const long centre = static_cast<long>(std::floor(t));
        double acc = 0;
        // Weighs up to 64 input samples around t; near the ends the range is clipped, so sound
        // beyond them counts as silence.
        for (long k = std::max(0L, centre - kHalf + 1); k <= std::min(n - 1, centre + kHalf); ++k) {
            const double x = t - k;
            const double arg = std::numbers::pi * x * cutoff;
            const double sinc = x == 0 ? 1.0 : std::sin(arg) / arg;
            const double window = 0.5 * (1 + std::cos(std::numbers::pi * x / kHalf));
            acc += sound.samples[k] * cutoff * sinc * window;
        }
        // The filter can overshoot at loud peaks, and a value outside the 16-bit range must not
        // reach the cast.
        out.samples[i] = static_cast<qint16>(std::clamp(acc, -32768.0, 32767.0));
    }
    return out;
}

bool hasSoundServer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return false;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    // The wait also fails on a timeout, so a server that hangs counts as absent after five
    // seconds.
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

} // namespace TestSupport
