#pragma once

#include "Base/NotchPage.h"
#include "NotchCore/SpokenText.h"
#include "NotchCore/VoiceCommands.h"
#include "Platform/Clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Prefs;
class QuickSearch;
class QQmlEngine;
class QJSEngine;

namespace Platform {
class SpeechOutput;
class SpeechRecognizer;
class VoiceInput;
struct Recognition;
} // namespace Platform

/// Spoken questions and voice commands. start() opens quick search, listens to the
/// microphone and writes the running transcript into the search field; a pause ends the
/// question. The recogniser's final result is then either a voice command (a timer,
/// playback, what plays), carried out and answered aloud, or a question, submitted to quick
/// search and its answer read aloud when it comes. Speaking follows the voice setting. GUI
/// thread only.
class VoiceAsk final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    /// The last failure, shown under the search field; empty when none.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    /// A question ends this long after listening began when nothing is heard…
    static constexpr double kFirstWordsSeconds = 5.0;
    /// …and this long after the last new words.
    static constexpr double kPauseSeconds = 1.3;
    /// How long the recogniser may take over its final result before the last partial one
    /// is used.
    static constexpr double kFinalResultSeconds = 10.0;

    /// The microphone, the recogniser and the speech; made on the first question, since
    /// they start services and load models.
    struct Devices {
        Platform::VoiceInput* microphone = nullptr;
        Platform::SpeechRecognizer* recognizer = nullptr;
        Platform::SpeechOutput* speech = nullptr;
    };

    /// What the voice commands act on, in the timers and music stores; a command whose
    /// action is missing is no command.
    struct Actions {
        /// What plays now.
        std::function<NotchCore::VoiceCommands::Playback()> playback;
        /// Starts a timer of that many seconds, named after its length; whether it started.
        std::function<bool(double seconds)> startTimer;
        /// Play or pause, next or previous track.
        std::function<void(NotchCore::VoiceCommands::Command::Kind)> transport;
    };

    struct Collaborators {
        Platform::Clock& clock;
        const Prefs& prefs;
        QuickSearch& search;
        Actions actions;
        std::function<Devices()> devices;
    };

    /// QML would make its own default-constructed one in place of the engine's; hence no default.
    explicit VoiceAsk(const Collaborators& collaborators, QObject* parent = nullptr);
    ~VoiceAsk() override;
    /// The QML singleton: the engine's VoiceAsk (see Platform::QmlInstances).
    static VoiceAsk* create(QQmlEngine* engine, QJSEngine*);

    /// Begins a voice question; nothing while one is being heard. Failures end in problem().
    Q_INVOKABLE void start();
    /// Stops listening and acts on what was heard; nothing unless listening.
    Q_INVOKABLE void finish();
    /// Speaks `text` (without its "**" markers) when the voice setting is on, cutting off
    /// anything being spoken; `language` empty for the user's own.
    void say(const QString& text, const QString& language = {});

    bool listening() const { return m_listening; }
    float level() const { return m_level; }
    QString problem() const { return m_problem; }
    /// The recogniser's final result is awaited (listening has ended).
    bool deciding() const { return m_deciding; }
    /// An answer of the submitted question is awaited to be read aloud.
    bool watchingAnswer() const { return m_watch.has_value(); }

signals:
    void listeningChanged();
    void levelChanged();
    void problemChanged();
    /// A timer command wants the active notch open on the timers page, held open.
    void openPageRequested(NotchPage page);

private:
    bool connectDevices();
    void recognized(const Platform::Recognition& result);
    void recognitionFailed();
    void armSilence(bool initial);
    void stopListening();
    void conclude();
    std::optional<QString> command(const QString& text);
    void watchAnswer(const std::string& question, const NotchCore::SearchState& before);
    void checkAnswer();
    void setProblem(const QString& problem);
    void setLevel(float level);

    Collaborators m_with;
    std::optional<Devices> m_devices;
    bool m_listening = false;
    bool m_deciding = false;
    float m_level = 0;
    QString m_problem;
    QString m_transcript;
    bool m_heardCommand = false;
    Platform::TimerHandle m_silence;
    Platform::TimerHandle m_finalWait;
    // The question whose answer is to be read aloud.
    struct Watch {
        std::string question;
    };
    std::optional<Watch> m_watch;
    QMetaObject::Connection m_watchConnection;
};
