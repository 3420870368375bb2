/*
 * Turns speak() calls into messages on one speech-dispatcher connection, and the service's end
 * reports back into signals. connectToService() opens the connection on a pool thread; connected()
 * takes the result over on this object's thread and speaks the one utterance kept in the m_pending
 * fields. say() ties m_current, the id callers know, to m_currentMessage, the id the service
 * knows, and ended() clears both before it emits finished or cancelled. lose() drops a connection
 * that stopped answering, so the next speak() opens another.
 */
#include "Platform/SpeechDispatcherOutput.h"

#include "Platform/Log.h"
#include "Platform/Modules.h"
#include "Platform/SpeechDispatcherModule.h"

#include <QtConcurrent/QtConcurrentRun>

namespace Platform {

namespace {

// libspeechd, loaded with the first connection; null when its module is missing (which
// the loader has logged).
const SpeechDispatcherApi* api()
{
    // The static is initialised once even when threads race here, which matters because the worker
    // in connectToService() calls this too. A failed lookup is kept as well and not repeated.
    static const auto table = Modules::function<SpeechDispatcherApiFn>(QStringLiteral("quillmere-speech"),
                                                                       "quillmere_speech_api", QStringLiteral("speak"));
    return table ? table() : nullptr;
}

} // namespace

SpeechDispatcherOutput::SpeechDispatcherOutput(QObject* parent) : SpeechDispatcherOutput(Options{}, parent)
{
}

SpeechDispatcherOutput::SpeechDispatcherOutput(Options options, QObject* parent)
    : SpeechOutput(parent), m_options(std::move(options))
{
    // Connected before the first attempt starts, so its result cannot arrive unheard.
    connect(&m_connecting, &QFutureWatcher<Connected>::finished, this, [this] { connected(m_connecting.result()); });
    connectToService();
}

SpeechDispatcherOutput::~SpeechDispatcherOutput()
{
    // Only at teardown: the connection being made must be closed, not leaked.
    if (m_connecting.isRunning()) {
        m_connecting.waitForFinished();
        if (void* late = m_connecting.result().connection; late && late != m_connection)
            api()->close(late);
    }
    lose(QString());
}

void SpeechDispatcherOutput::connectToService()
{
    // One attempt at a time and none while connected, so speak() can call this without checking.
    if (m_connecting.isRunning() || m_connection)
        return;
    // The worker gets its own copy and so reads no member of this object from another thread.
    const Options options = m_options;
    m_connecting.setFuture(QtConcurrent::run([options] {
        Connected result;
        const SpeechDispatcherApi* speechd = api();
        if (!speechd) {
            result.missing = true;
            return result;
        }
        result.connection = speechd->open(&options.address, options.autospawn, &result.languages, &result.error);
        return result;
    }));
}

void SpeechDispatcherOutput::connected(const Connected& result)
{
    if (!result.connection) {
        // m_told keeps repeated failures to one log line; a successful connection resets it.
        if (!m_told && !result.missing)
            Log::info(QStringLiteral("Cannot speak because speech-dispatcher is not available (%1)").arg(result.error));
        m_told = true;
        if (m_pendingId) {
            // Cleared before ended() emits, because a slot on cancelled may call speak() and store
            // a new pending utterance.
            const int id = m_pendingId;
            m_pendingId = 0;
            ended(id, false);
        }
        return;
    }
    m_connection = result.connection;
    m_languages = result.languages;
    // libspeechd calls back on its own thread, never after close(): lose() closes before
    // this object goes.
    const SpeechDispatcherApi::Ended onEnded = [self = this](std::size_t message, bool finished) {
        QMetaObject::invokeMethod(
            self,
            [self, message, finished] {
                // A report may still be queued when its message was stopped or replaced. With
                // message 7 stopped and 8 current, the late report of 7 matches nothing and is
                // dropped, so it cannot end the newer utterance.
                if (self->m_current && self->m_currentMessage == message)
                    self->ended(self->m_current, finished);
            },
            Qt::QueuedConnection);
    };
    api()->listen(m_connection, &onEnded);
    m_told = false;
    emit availableChanged();

    if (m_pendingId) {
        const int id = m_pendingId;
        m_pendingId = 0;
        if (!say(id, m_pendingText, m_pendingLanguage))
            ended(id, false);
    }
}

int SpeechDispatcherOutput::speak(const QString& text, const QString& language)
{
    stop();
    const int id = m_nextId++;
    m_current = id;
    emit speakingChanged();
    if (m_connection) {
        if (!say(id, text, language)) {
            ended(id, false);
            return 0;
        }
        return id;
    }
    // Not connected (yet): the utterance waits for the connection being made.
    m_pendingId = id;
    m_pendingText = text;
    m_pendingLanguage = language;
    connectToService();
    return id;
}

bool SpeechDispatcherOutput::say(int id, const QString& text, const QString& language)
{
    const QString voice = chooseLanguage(language, m_languages);
    const QByteArray voiceName = voice.toUtf8();
    const QByteArray words = text.toUtf8();
    const int message = api()->say(m_connection, &voiceName, &words);
    if (message < 0) {
        // This leaves m_current set; the callers see false and end the utterance themselves.
        lose(QStringLiteral("speech-dispatcher stopped answering"));
        return false;
    }
    if (id == m_current)
        m_currentMessage = static_cast<size_t>(message);
    return true;
}

void SpeechDispatcherOutput::stop()
{
    // An utterance still waiting for the connection has m_current set too, so it is cancelled
    // below without a call to the service.
    m_pendingId = 0;
    if (!m_current)
        return;
    if (m_connection)
        api()->cancel(m_connection);
    ended(m_current, false);
}

void SpeechDispatcherOutput::ended(int id, bool finished)
{
    if (id == m_current) {
        m_current = 0;
        m_currentMessage = 0;
        emit speakingChanged();
    }
    if (finished)
        emit this->finished(id);
    else
        emit cancelled(id);
}

void SpeechDispatcherOutput::lose(const QString& why)
{
    if (m_connection) {
        api()->close(m_connection);
        m_connection = nullptr;
        // The destructor passes an empty reason, which closes without a log line or signal.
        if (!why.isEmpty()) {
            Log::info(QStringLiteral("Cannot speak because %1").arg(why));
            emit availableChanged();
        }
    }
}

} // namespace Platform
