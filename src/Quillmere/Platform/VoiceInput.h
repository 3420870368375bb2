#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;

namespace Platform {

/// The microphone as voice questions hear it: 16 kHz mono 16-bit samples, the
/// recogniser's format, with a level for a meter. GUI thread; every signal arrives on
/// the GUI thread.
class VoiceInput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether the system offers a microphone at all.
    virtual bool isAvailable() const = 0;
    /// Opens the microphone; false (one log line says why) when it cannot be opened.
    virtual bool start() = 0;
    /// Closes it; nothing arrives afterwards. Safe when not running.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    /// A buffer of samples (16-bit native-endian, 16 kHz, mono) and its loudness between
    /// 0 and 1 (every fourth sample, from -50 dB to -10 dB).
    void samples(const QByteArray& samples, float level);
    /// The microphone went away while open; it is closed now.
    void lost(const QString& why);
};

/// The default audio input through Qt Multimedia (QAudioSource, through PulseAudio or
/// PipeWire, which convert to the format asked for), from the media module.
class QtVoiceInput final : public VoiceInput {
    Q_OBJECT

public:
    explicit QtVoiceInput(QObject* parent = nullptr);
    ~QtVoiceInput() override;

    bool isAvailable() const override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

private:
    void read();

    QObject* m_source = nullptr;
    QIODevice* m_device = nullptr;
};

} // namespace Platform
