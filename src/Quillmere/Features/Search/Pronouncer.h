#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <functional>

namespace Platform {
class RecordingPlayer;
class SpeechOutput;
} // namespace Platform

/// Makes answers audible: plays a dictionary's recorded pronunciation, or speaks a text
/// with a voice for its language. Each call cuts off whatever was playing. `speaking` is
/// true from a call until the current recording or utterance ends. GUI thread only.
class Pronouncer final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

public:
    /// The two services are asked for on first use (each starts a system service), then kept.
    struct Services {
        std::function<Platform::SpeechOutput&()> speech;
        std::function<Platform::RecordingPlayer&()> recordings;
    };

    explicit Pronouncer(Services services, QObject* parent = nullptr);

    static Pronouncer* create(QQmlEngine* engine, QJSEngine*);

    /// Plays `recording` when it is set, else speaks `text` in `language` (a BCP 47 tag;
    /// the speech service falls back to "en-US").
    Q_INVOKABLE void say(const QString& text, const QUrl& recording = {}, const QString& language = {});

    bool speaking() const { return m_speaking; }

signals:
    void speakingChanged();

private:
    void setSpeaking(bool speaking);
    Platform::SpeechOutput& speech();
    Platform::RecordingPlayer& recordings();

    Services m_services;
    Platform::SpeechOutput* m_speech = nullptr;
    Platform::RecordingPlayer* m_recordings = nullptr;
    // The recording or utterance whose end clears `speaking`; 0 for none.
    int m_recording = 0;
    int m_utterance = 0;
    bool m_speaking = false;
};
