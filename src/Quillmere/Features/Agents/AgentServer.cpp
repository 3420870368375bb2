#include "Features/Agents/AgentServer.h"

#include "App/Log.h"
#include "App/Services.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/HTTPRequest.h"
#include "Platform/Clock.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using NotchCore::AgentEvent;
using NotchCore::PermissionDecision;

namespace {

constexpr qint64 kReadLimit = 1'048'576;
constexpr qsizetype kBufferLimit = 4'194'304;

// The one answer of a held permission request. The decision and the time-out answer from
// the GUI thread, a failed connection from the server thread; the first one wins.
struct ReplyGuard {
    QMutex mutex;
    bool replied = false;
    // Runs on the GUI thread; set once the store holds the approval.
    std::function<void()> expiry;
    // Dereferenced on the server thread only.
    QPointer<QTcpSocket> socket;
    // Read on the GUI thread only.
    QPointer<AgentServer> server;
};

QString tokenPath()
{
    return Platform::Paths::dotDir() + QStringLiteral("/token");
}

QString newToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Writes the token through a private temporary file renamed over the old one, so that the
// token is never readable by others, not even for a moment.
bool writeToken(const QString& folder, const QString& path, const QByteArray& bytes, QString* error)
{
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.token.XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (ok && ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ok = false;
    }
    if (!ok)
        ::unlink(pattern.constData());
    return ok;
}

} // namespace

/// The listener and its connections; lives on the server thread.
class AgentServerWorker final : public QObject {
public:
    AgentServerWorker(AgentServer* server, QString token) : m_server(server), m_token(std::move(token)) {}
    ~AgentServerWorker() override;

    bool listen(int port);

private:
    void accept();
    void receive(QTcpSocket* socket);
    void route(const HTTPRequest& request, QTcpSocket* socket);
    void hold(AgentEvent event, QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status, const QByteArray& body);
    void cancel(QTcpSocket* socket);

    // Outlives this worker: the server stops the thread before it goes.
    AgentServer* m_server;
    const QString m_token;
    QTcpServer* m_listener = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

AgentServerWorker::~AgentServerWorker()
{
    // The connections close with the listener; none of their handlers may run on a half
    // destroyed worker.
    if (m_listener) {
        for (QTcpSocket* socket : m_listener->findChildren<QTcpSocket*>())
            socket->disconnect(this);
        delete m_listener;
    }
}

bool AgentServerWorker::listen(int port)
{
    m_listener = new QTcpServer(this);
    if (!m_listener->listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        Log::info(QStringLiteral("Agent server could not start: ") + m_listener->errorString());
        return false;
    }
    QObject::connect(m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
    QObject::connect(m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        Log::info(QStringLiteral("Agent server failed: ") + m_listener->errorString());
    });
    m_server->m_port = m_listener->serverPort();
    Log::info(QStringLiteral("Agent server listening on 127.0.0.1:") + QString::number(m_listener->serverPort()));
    return true;
}

void AgentServerWorker::accept()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        socket->setReadBufferSize(kReadLimit);
        m_buffers.insert(socket, QByteArray());
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        // The peer went away before a whole request came: cancelled without a reply.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_buffers.remove(socket))
                cancel(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        if (socket->bytesAvailable() > 0)
            receive(socket);
    }
}

void AgentServerWorker::receive(QTcpSocket* socket)
{
    const auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return;
    while (socket->bytesAvailable() > 0) {
        found->append(socket->read(kReadLimit));
        if (auto request = HTTPRequest::parse(*found)) {
            m_buffers.erase(found);
            QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            try {
                route(*request, socket);
            } catch (const std::exception& error) {
                Log::info(QStringLiteral("Agent server failed: ") + QString::fromUtf8(error.what()));
                cancel(socket);
            }
            return;
        }
        if (found->size() > kBufferLimit) {
            m_buffers.erase(found);
            cancel(socket);
            return;
        }
    }
}

void AgentServerWorker::route(const HTTPRequest& request, QTcpSocket* socket)
{
    if (request.method == QLatin1String("GET") && request.path == QLatin1String("/health")) {
        respond(socket, 200, QByteArrayLiteral("{\"ok\":true}"));
        return;
    }
    const auto token = request.headers.constFind(QStringLiteral("x-quillmere-token"));
    if (token == request.headers.constEnd() || *token != m_token) {
        respond(socket, 401, {});
        return;
    }
    if (request.method != QLatin1String("POST")) {
        respond(socket, 400, {});
        return;
    }
    auto decoded = AgentEvent::decode(std::string_view(request.body.constData(), request.body.size()));
    if (!decoded.ok()) {
        respond(socket, 400, {});
        return;
    }
    AgentEvent event = std::move(decoded).value();
    const QString agent = request.headers.value(QStringLiteral("x-quillmere-agent"));
    if (!event.agent && !agent.isEmpty())
        event.agent = agent.toStdString();
    const QString host = request.headers.value(QStringLiteral("x-quillmere-host"));
    if (!event.host && !host.isEmpty())
        event.host = host.toStdString();

    if (request.path == QLatin1String("/event")) {
        QMetaObject::invokeMethod(
            m_server,
            [server = m_server, event = std::move(event)] {
                if (server->m_store)
                    server->m_store->record(event);
            },
            Qt::QueuedConnection);
        respond(socket, 200, QByteArrayLiteral("{}"));
    } else if (request.path == QLatin1String("/permission")) {
        hold(std::move(event), socket);
    } else {
        respond(socket, 404, {});
    }
}

void AgentServerWorker::hold(AgentEvent event, QTcpSocket* socket)
{
    auto guard = std::make_shared<ReplyGuard>();
    guard->socket = socket;

    // A held connection that fails expires its approval (once the store holds it) and is
    // cancelled; later answers find the request answered and send nothing.
    const auto failed = [this, guard, socket] {
        std::function<void()> expiry;
        {
            QMutexLocker lock(&guard->mutex);
            if (guard->replied)
                return;
            guard->replied = true;
            expiry = std::exchange(guard->expiry, {});
        }
        if (expiry)
            QMetaObject::invokeMethod(m_server, std::move(expiry), Qt::QueuedConnection);
        cancel(socket);
    };
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, failed);
    QObject::connect(socket, &QTcpSocket::disconnected, this, failed);
    if (socket->state() != QAbstractSocket::ConnectedState)
        failed();

    QMetaObject::invokeMethod(
        m_server,
        [server = m_server, guard, event = std::move(event)] {
            guard->server = server;
            // GUI thread: sends `status` and `body` unless the request is already answered.
            const auto answer = [guard](int status, const QByteArray& body) {
                QMutexLocker lock(&guard->mutex);
                if (guard->replied)
                    return;
                guard->replied = true;
                AgentServer* owner = guard->server.data();
                if (!owner || !owner->m_worker)
                    return;
                AgentServerWorker* worker = owner->m_worker;
                QMetaObject::invokeMethod(
                    worker, [worker, socket = guard->socket, status, body] { worker->respond(socket, status, body); },
                    Qt::QueuedConnection);
            };

            const QPointer<AgentStore> store = server->m_store;
            if (!store) {
                answer(204, {});
                return;
            }
            const std::string eventName = event.hook_event_name;
            const QUuid id = store->requestApproval(event, [answer, eventName](PermissionDecision decision) {
                answer(200, QByteArray::fromStdString(NotchCore::claudeHookOutput(decision, eventName)));
            });

            bool answered = false;
            {
                QMutexLocker lock(&guard->mutex);
                answered = guard->replied;
                if (!answered) {
                    guard->expiry = [store, id] {
                        if (store)
                            store->expire(id);
                    };
                }
            }
            // The connection failed while the store was recording the approval.
            if (answered)
                store->expire(id);

            Platform::Clock::instance().after(server->m_holdSeconds, server, [answer, store, id] {
                answer(204, {});
                if (store)
                    store->expire(id);
            });
        },
        Qt::QueuedConnection);
}

void AgentServerWorker::respond(QTcpSocket* socket, int status, const QByteArray& body)
{
    if (!socket)
        return;
    if (status < 1) {
        cancel(socket);
        return;
    }
    socket->write(AgentServer::reply(status, body));
    socket->disconnectFromHost();
}

void AgentServerWorker::cancel(QTcpSocket* socket)
{
    if (!socket)
        return;
    socket->abort();
    socket->deleteLater();
}

AgentServer& AgentServer::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* server = new AgentServer(&Services::shared().agents());
    return *server;
}

AgentServer::AgentServer(AgentStore* store, QObject* parent) : QObject(parent), m_store(store)
{
    m_thread.setObjectName(QStringLiteral("quillmere.agent-server"));
}

AgentServer::~AgentServer()
{
    if (!m_thread.isRunning())
        return;
    AgentServerWorker* worker = std::exchange(m_worker, nullptr);
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void AgentServer::start(int port)
{
    if (m_thread.isRunning()) {
        Log::info(QStringLiteral("Agent server is already running"));
        return;
    }
    m_token = loadOrCreateToken();
    if (!m_store)
        Log::info(QStringLiteral("Agent server has no agent store: events will be dropped"));
    if (port < 0 || port > 65535) {
        Log::info(QStringLiteral("Agent server could not start: port ") + QString::number(port)
                  + QStringLiteral(" is out of range"));
        return;
    }
    m_thread.start();
    m_worker = new AgentServerWorker(this, m_token);
    m_worker->moveToThread(&m_thread);
    bool listening = false;
    AgentServerWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, port, &listening] { listening = worker->listen(port); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
        m_thread.quit();
        m_thread.wait();
    }
}

QByteArray AgentServer::reply(int status, const QByteArray& body)
{
    if (status == 204)
        return QByteArrayLiteral("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    QByteArray reason;
    switch (status) {
    case 200: reason = "OK"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 404: reason = "Not Found"; break;
    default: reason = "OK"; break;
    }
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

QString AgentServer::loadOrCreateToken()
{
    const QString folder = Platform::Paths::dotDir();
    const QString path = tokenPath();
    const QByteArray encoded = QFile::encodeName(path);

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = QString(utf8(file.readAll())).trimmed();
        if (!utf8.hasError() && !text.isEmpty()) {
            struct stat info {};
            if (::fstat(file.handle(), &info) == 0 && (info.st_mode & 077) != 0) {
                if (::fchmod(file.handle(), 0600) == 0)
                    Log::info(QStringLiteral("The token file ") + path
                              + QStringLiteral(" was readable by others; it is now private to its owner"));
                else
                    Log::info(QStringLiteral("Cannot make the token file ") + path + QStringLiteral(" private: ")
                              + QString::fromLocal8Bit(std::strerror(errno)));
            }
            return text;
        }
    }

    const QString token = newToken();
    Platform::Paths::ensureDir(folder, 0700);
    QString error;
    if (!writeToken(folder, path, token.toUtf8(), &error))
        Log::info(QStringLiteral("Cannot write the token file ") + path + QStringLiteral(": ") + error);
    return token;
}
