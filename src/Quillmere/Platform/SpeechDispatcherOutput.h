#pragma once

#include "Platform/SpeechOutput.h"

#include <QFutureWatcher>
#include <QStringList>

namespace Platform {

/// Speech through the desktop's speech service, speech-dispatcher, with libspeechd (the
/// module "quillmere-speech", loaded with the first connection). The
/// connection is made off the GUI thread when the object is created (the library starts
/// the service when the desktop lets it); an utterance asked for meanwhile waits for it.
/// Without the service it logs one line, stays unavailable and tries again on the next
/// utterance.
class SpeechDispatcherOutput final : public SpeechOutput {
    Q_OBJECT

public:
    struct Options {
        /// "unix_socket:/path" or "inet_socket:host:port"; empty for the desktop's own
        /// (SPEECHD_ADDRESS, else the socket under the runtime folder).
        QString address;
        /// Whether the library may start the service when none runs.
        bool autospawn = true;
    };

    explicit SpeechDispatcherOutput(QObject* parent = nullptr);
    explicit SpeechDispatcherOutput(Options options, QObject* parent = nullptr);
    ~SpeechDispatcherOutput() override;

    bool isAvailable() const override { return m_connection != nullptr; }
    int speak(const QString& text, const QString& language) override;
    void stop() override;
    bool isSpeaking() const override { return m_current != 0; }

private:
    struct Connected {
        void* connection = nullptr; // an SPDConnection (an unnamed struct cannot be declared here)
        QStringList languages;
        QString error;
        bool missing = false; // the module is missing, which the loader logs
    };
    void connectToService();
    void connected(const Connected& result);
    void lose(const QString& why);
    bool say(int id, const QString& text, const QString& language);
    void ended(int id, bool finished);

    Options m_options;
    void* m_connection = nullptr; // the SPDConnection
    QStringList m_languages;
    QFutureWatcher<Connected> m_connecting;
    bool m_told = false;
    int m_nextId = 1;
    int m_current = 0;
    size_t m_currentMessage = 0;
    // An utterance asked for while connecting: its id, text and language.
    int m_pendingId = 0;
    QString m_pendingText;
    QString m_pendingLanguage;
};

} // namespace Platform
