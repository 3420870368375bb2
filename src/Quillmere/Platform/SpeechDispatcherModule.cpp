// The libspeechd side of speech output, built as a module of its own that the application
// loads when it first speaks: libspeechd stays out of the process until then.

#include "Platform/SpeechDispatcherModule.h"

#include <libspeechd.h>

#include <QHash>
#include <QMutex>

#include <cstdlib>

namespace {

using Platform::SpeechDispatcherApi;

// libspeechd's callbacks carry no user data, only the connection's client id.
struct Listener {
    void* connection = nullptr;
    SpeechDispatcherApi::Ended ended;
};
QMutex g_listenersMutex;
QHash<int, Listener>& listeners()
{
    static QHash<int, Listener> map;
    return map;
}

SPDConnection* spd(void* connection)
{
    return static_cast<SPDConnection*>(connection);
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

void* open(const QString* address, bool autospawn, QStringList* languages, QString* error)
{
    SPDConnectionAddress* parsed = address->isEmpty() ? nullptr : parseAddress(*address);
    if (!address->isEmpty() && !parsed) {
        *error = QStringLiteral("its address \"%1\" is not understood").arg(*address);
        return nullptr;
    }
    char* why = nullptr;
    SPDConnection* connection =
        spd_open2("Quillmere", "main", nullptr, SPD_MODE_THREADED, parsed, autospawn ? 1 : 0, &why);
    if (parsed)
        SPDConnectionAddress__free(parsed);
    if (!connection) {
        *error = why ? QString::fromLocal8Bit(why) : QStringLiteral("it does not answer");
        free(why);
        return nullptr;
    }
    free(why);
    if (SPDVoice** voices = spd_list_synthesis_voices(connection)) {
        for (SPDVoice** v = voices; *v; ++v)
            if ((*v)->language && !languages->contains(QString::fromUtf8((*v)->language)))
                languages->append(QString::fromUtf8((*v)->language));
        free_spd_voices(voices);
    }
    return connection;
}

void onEvent(size_t message, size_t client, SPDNotificationType type)
{
    QMutexLocker lock(&g_listenersMutex);
    const auto found = listeners().constFind(static_cast<int>(client));
    if (found != listeners().constEnd())
        found->ended(message, type == SPD_EVENT_END);
}

void listen(void* connection, const SpeechDispatcherApi::Ended* ended)
{
    SPDConnection* c = spd(connection);
    // Asked before the lock: the reply comes through the thread that calls onEvent.
    const int client = spd_get_client_id(c);
    {
        QMutexLocker lock(&g_listenersMutex);
        listeners().insert(client, Listener{connection, *ended});
    }
    c->callback_end = onEvent;
    c->callback_cancel = onEvent;
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
}

int say(void* connection, const QByteArray* language, const QByteArray* text)
{
    if (!language->isEmpty())
        spd_set_language(spd(connection), language->constData());
    return spd_say(spd(connection), SPD_TEXT, text->constData());
}

void cancel(void* connection)
{
    spd_cancel(spd(connection));
}

void close(void* connection)
{
    // Asked before the lock: the reply comes through the thread that calls onEvent, which
    // may be waiting for the lock with an event in hand.
    const int client = spd_get_client_id(spd(connection));
    {
        QMutexLocker lock(&g_listenersMutex);
        // Another server's connection may have the same client id.
        if (listeners().value(client).connection == connection)
            listeners().remove(client);
    }
    spd_close(spd(connection));
}

const SpeechDispatcherApi kApi{open, listen, say, cancel, close};

} // namespace

extern "C" Q_DECL_EXPORT const SpeechDispatcherApi* quillmere_speech_api()
{
    return &kApi;
}
