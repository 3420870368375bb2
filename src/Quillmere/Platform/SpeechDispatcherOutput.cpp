#include "Platform/SpeechDispatcherOutput.h"

#include "Platform/Log.h"

#include <libspeechd.h>

#include <QHash>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace Platform {

namespace {

// libspeechd's callbacks carry no user data, only the connection's client id.
QMutex g_clientsMutex;
QHash<int, SpeechDispatcherOutput*>& clients()
{
    static QHash<int, SpeechDispatcherOutput*> map;
    return map;
}

SPDConnectionAddress* parseAddress(const QString& text)
{
    auto* address = static_cast<SPDConnectionAddress*>(calloc(1, sizeof(SPDConnectionAddress)));
    if (text.startsWith(QLatin1String("unix_socket:"))) {
        address->method = SPD_METHOD_UNIX_SOCKET;
        address->unix_socket_name = strdup(text.mid(12).toLocal8Bit().constData());
    } else if (text.startsWith(QLatin1String("inet_socket:"))) {
        address->method = SPD_METHOD_INET_SOCKET;
        const QString rest = text.mid(12);
        address->inet_socket_host = strdup(rest.section(QLatin1Char(':'), 0, 0).toLocal8Bit().constData());
        address->inet_socket_port = rest.section(QLatin1Char(':'), 1, 1).toInt();
        if (address->inet_socket_port <= 0)
            address->inet_socket_port = 6560;
    } else {
        free(address);
        return nullptr;
    }
    return address;
}

SPDConnection* spd(void* connection)
{
    return static_cast<SPDConnection*>(connection);
}

} // namespace

SpeechDispatcherOutput::SpeechDispatcherOutput(QObject* parent) : SpeechDispatcherOutput(Options{}, parent)
{
}

SpeechDispatcherOutput::SpeechDispatcherOutput(Options options, QObject* parent)
    : SpeechOutput(parent), m_options(std::move(options))
{
    connect(&m_connecting, &QFutureWatcher<Connected>::finished, this, [this] { connected(m_connecting.result()); });
    connectToService();
}

SpeechDispatcherOutput::~SpeechDispatcherOutput()
{
    // Only at teardown: the connection being made must be closed, not leaked.
    if (m_connecting.isRunning()) {
        m_connecting.waitForFinished();
        if (void* late = m_connecting.result().connection; late && late != m_connection)
            spd_close(spd(late));
    }
    lose(QString());
}

void SpeechDispatcherOutput::connectToService()
{
    if (m_connecting.isRunning() || m_connection)
        return;
    const Options options = m_options;
    m_connecting.setFuture(QtConcurrent::run([options] {
        Connected result;
        SPDConnectionAddress* address = options.address.isEmpty() ? nullptr : parseAddress(options.address);
        if (!options.address.isEmpty() && !address) {
            result.error = QStringLiteral("its address \"%1\" is not understood").arg(options.address);
            return result;
        }
        char* error = nullptr;
        SPDConnection* connection =
            spd_open2("Quillmere", "main", nullptr, SPD_MODE_THREADED, address, options.autospawn ? 1 : 0, &error);
        if (address)
            SPDConnectionAddress__free(address);
        if (!connection) {
            result.error = error ? QString::fromLocal8Bit(error) : QStringLiteral("it does not answer");
            free(error);
            return result;
        }
        free(error);
        if (SPDVoice** voices = spd_list_synthesis_voices(connection)) {
            for (SPDVoice** v = voices; *v; ++v)
                if ((*v)->language && !result.languages.contains(QString::fromUtf8((*v)->language)))
                    result.languages.append(QString::fromUtf8((*v)->language));
            free_spd_voices(voices);
        }
        result.connection = connection;
        return result;
    }));
}

void SpeechDispatcherOutput::connected(const Connected& result)
{
    if (!result.connection) {
        if (!m_told)
            Log::info(QStringLiteral("Cannot speak because speech-dispatcher is not available (%1)").arg(result.error));
        m_told = true;
        if (m_pendingId) {
            const int id = m_pendingId;
            m_pendingId = 0;
            ended(id, false);
        }
        return;
    }
    m_connection = result.connection;
    m_languages = result.languages;
    SPDConnection* connection = spd(m_connection);
    m_client = spd_get_client_id(connection);
    {
        QMutexLocker lock(&g_clientsMutex);
        clients().insert(m_client, this);
    }
    connection->callback_end = [](size_t message, size_t client, SPDNotificationType type) {
        onEvent(message, client, type);
    };
    connection->callback_cancel = connection->callback_end;
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    m_told = false;
    emit availableChanged();

    if (m_pendingId) {
        const int id = m_pendingId;
        m_pendingId = 0;
        if (!say(id, m_pendingText, m_pendingLanguage))
            ended(id, false);
    }
}

void SpeechDispatcherOutput::onEvent(size_t message, size_t client, int type)
{
    QMutexLocker lock(&g_clientsMutex);
    SpeechDispatcherOutput* self = clients().value(static_cast<int>(client));
    if (!self)
        return;
    const bool finished = type == SPD_EVENT_END;
    QMetaObject::invokeMethod(
        self,
        [self, message, finished] {
            if (self->m_current && self->m_currentMessage == message)
                self->ended(self->m_current, finished);
        },
        Qt::QueuedConnection);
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
    if (!voice.isEmpty())
        spd_set_language(spd(m_connection), voice.toUtf8().constData());
    const int message = spd_say(spd(m_connection), SPD_TEXT, text.toUtf8().constData());
    if (message < 0) {
        lose(QStringLiteral("speech-dispatcher stopped answering"));
        return false;
    }
    if (id == m_current)
        m_currentMessage = static_cast<size_t>(message);
    return true;
}

void SpeechDispatcherOutput::stop()
{
    m_pendingId = 0;
    if (!m_current)
        return;
    if (m_connection)
        spd_cancel(spd(m_connection));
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
        {
            QMutexLocker lock(&g_clientsMutex);
            clients().remove(m_client);
        }
        spd_close(spd(m_connection));
        m_connection = nullptr;
        if (!why.isEmpty()) {
            Log::info(QStringLiteral("Cannot speak because %1").arg(why));
            emit availableChanged();
        }
    }
}

} // namespace Platform
