#include "Features/Search/Pronouncer.h"

#include "Platform/QmlInstances.h"
#include "Platform/SpeechOutput.h"

Pronouncer::Pronouncer(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
}

Platform::SpeechOutput& Pronouncer::speech()
{
    if (!m_speech) {
        m_speech = &m_services.speech();
        // Only the end of the current utterance counts: a replaced one ends as cancelled.
        connect(m_speech, &Platform::SpeechOutput::finished, this, [this](int id) {
            if (id != 0 && id == m_utterance)
                setSpeaking(false);
        });
    }
    return *m_speech;
}

Platform::RecordingPlayer& Pronouncer::recordings()
{
    if (!m_recordings) {
        m_recordings = &m_services.recordings();
        // A replaced recording was paused, and a paused one never reports its end.
        connect(m_recordings, &Platform::RecordingPlayer::playedToEnd, this, [this](int id) {
            if (id != 0 && id == m_recording)
                setSpeaking(false);
        });
    }
    return *m_recordings;
}

Pronouncer* Pronouncer::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<Pronouncer>(engine);
}

void Pronouncer::say(const QString& text, const QUrl& recording, const QString& language)
{
    if (m_recordings)
        m_recordings->pause();
    if (m_speech)
        m_speech->stop();
    m_recording = 0;
    m_utterance = 0;
    setSpeaking(true);
    // A recording address comes from the dictionary service: only web addresses are played.
    const QString scheme = recording.scheme().toLower();
    const bool playable = recording.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!playable) {
        m_utterance = speech().speak(text, language.isEmpty() ? QStringLiteral("en-US") : language);
        // Nothing will be spoken (no speech service): no end will come to clear the flag.
        if (m_utterance == 0)
            setSpeaking(false);
        return;
    }
    m_recording = recordings().play(recording);
}

void Pronouncer::setSpeaking(bool speaking)
{
    if (m_speaking == speaking)
        return;
    m_speaking = speaking;
    emit speakingChanged();
}
