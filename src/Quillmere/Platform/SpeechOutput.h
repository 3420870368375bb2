#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Platform {

/// Text to speech. GUI thread; every signal arrives on the GUI thread.
class SpeechOutput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether speech can be heard; false before the service answered and after it left.
    virtual bool isAvailable() const = 0;
    /// Speaks `text` with a voice for `language` (a BCP 47 tag such as "en-US" or
    /// "pt-BR"; "_" is taken for "-"), the "en-US" voice when there is none, at the
    /// default rate, pitch and volume. Cuts off whatever is being spoken. Returns the
    /// utterance's id, or 0 when nothing can be spoken (one log line says why).
    virtual int speak(const QString& text, const QString& language) = 0;
    /// Stops speaking at once; the utterance ends as cancelled.
    virtual void stop() = 0;
    /// True from speak() until the utterance finishes or is cancelled.
    virtual bool isSpeaking() const = 0;

    /// The voice language chosen for `language` among `available` (their own spelling):
    /// the same tag, else one of the same language, else "en-US", else any English one;
    /// empty when none fits.
    static QString chooseLanguage(const QString& language, const QStringList& available);

signals:
    void availableChanged();
    void speakingChanged();
    /// The utterance was spoken to its end.
    void finished(int id);
    /// The utterance was stopped, replaced or could not be spoken.
    void cancelled(int id);
};

/// Plays recorded sound files, one at a time. GUI thread.
class RecordingPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Plays `url` from its start, replacing the current recording. Returns its id.
    virtual int play(const QUrl& url) = 0;
    /// Pauses the current recording (it does not end).
    virtual void pause() = 0;

signals:
    /// The recording played to its end.
    void playedToEnd(int id);
    /// The recording could not be loaded or played; it never ends.
    void failed(int id, const QString& why);
};

} // namespace Platform
