#pragma once

#include "NotchCore/AudioBands.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace Platform {

/// The format of a tap's samples: interleaved 32-bit floats.
struct AudioFormat {
    double sampleRate = 0;
    int channels = 0;
};

/// One running tap on an application's sound. Destroying it stops it. GUI thread.
class AudioTap : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Ends the tap and releases what it holds; nothing arrives after it returns. Safe to
    /// call more than once.
    virtual void stop() = 0;

signals:
    /// The tap is running and its samples have this format.
    void started(const Platform::AudioFormat& format);
    /// The tap could not start, or its sound went away (the player stopped, closed or
    /// changed format, or the sound server left); nothing more arrives. `why` completes
    /// "Cannot follow the sound because …".
    void ended(const QString& why);
};

/// Opens taps on the sound that applications play. GUI thread.
class AudioTaps {
public:
    virtual ~AudioTaps() = default;

    /// Receives a tap's sound on the tap's own thread ("quillmere.audiolevels"): `format`
    /// once, before any samples, then `samples` for every buffer.
    struct Receiver {
        std::function<void(const AudioFormat&)> format;
        std::function<void(const float* samples, std::size_t count)> samples;
    };

    /// Taps the sound that process `pid` (or a process it started) plays. Without such a
    /// stream the tap takes everything the default output plays. The answer comes
    /// through the tap's signals.
    virtual std::unique_ptr<AudioTap> tap(qint64 pid, Receiver receiver) = 0;
};

/// A tap of one process together with its spectrum analysis: six band levels about 23
/// times a second while sound plays, delivered on the GUI thread.
class ProcessTap final : public QObject {
    Q_OBJECT

public:
    ProcessTap(AudioTaps& taps, qint64 pid, QObject* parent = nullptr);
    ~ProcessTap() override;

    qint64 pid() const { return m_pid; }
    /// Ends the tap; no levels arrive afterwards.
    void stop();

signals:
    /// The raw levels of one analysed frame (not smoothed).
    void bands(const NotchCore::BandLevels& levels);
    void started(const Platform::AudioFormat& format);
    void ended(const QString& why);

private:
    qint64 m_pid;
    std::unique_ptr<AudioTap> m_tap;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::AudioFormat)
