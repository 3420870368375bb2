/*
 * Serves scripted HTTP replies on a local port, so that client code can be tested over real
 * sockets. accept() sets up a Connection per socket, read() gathers one complete request, records
 * and announces it, and replyFor() picks the reply from the routes. answer() then writes it,
 * either whole or through sendChunks() and end(), with pauses timed by the clock. Everything runs
 * in the event loop of the server's thread, so a test must keep that loop turning, for instance
 * with waitFor(). A held reply stays open until the test finishes or cuts it, or the client
 * leaves.
 */
#include "FakeWebServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

namespace Testing {

namespace {

// Limits what is buffered while the blank line that ends the head has not arrived; a longer head
// gets the connection closed without a reply.
constexpr qsizetype kMaxHead = 64 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Header names compare without case, so a fixture's "content-type" also counts as present and no
// second one is added.
bool hasHeader(const Platform::WebHeaders& headers, const QByteArray& name)
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// State of one accepted socket. m_connections owns it, while socket handlers and timers hold weak
// pointers, so a late callback finds nothing once the entry is erased.
struct FakeWebServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool requestRead = false;
    // True once this side closed it or means to: not a client closure.
    bool closing = false;
    // Set when a reply with Ending::Hold has sent its chunks; push(), finishHeld() and cutHeld()
    // act only on such connections.
    bool held = false;
    // Either the delay before the answer or the pause before the next chunk; the two never
    // overlap, so one handle is enough.
    Platform::TimerHandle timer;
};

FakeWebServer::Reply FakeWebServer::Reply::json(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = body;
    return reply;
}

FakeWebServer::Reply FakeWebServer::Reply::text(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    reply.body = body;
    return reply;
}

// With an empty list and Ending::Hold the head still goes out at once, and the body comes later
// from push().
FakeWebServer::Reply FakeWebServer::Reply::events(const QList<QByteArray>& chunks, Ending ending)
{
    Reply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}};
    reply.chunks = chunks;
    reply.ending = ending;
    return reply;
}

// The request is still read and recorded; then the connection closes without a byte of reply.
FakeWebServer::Reply FakeWebServer::Reply::closed()
{
    Reply reply;
    reply.kind = Kind::Close;
    return reply;
}

// The connection stays open with no reply, which lets a test exercise the client's timeout.
FakeWebServer::Reply FakeWebServer::Reply::silent()
{
    Reply reply;
    reply.kind = Kind::Silent;
    return reply;
}

// Returns the first match when a name is repeated. Names and values were percent-decoded in
// read(), so pass the decoded name.
QString FakeWebServer::Request::queryItem(const QString& name) const
{
    for (const auto& [key, value] : queryItems)
        if (key == name)
            return value;
    return {};
}

// m_clock is initialised from *m_systemClock, so m_systemClock has to be declared before it in the
// class.
FakeWebServer::FakeWebServer(QObject* parent)
    : QObject(parent), m_systemClock(std::make_unique<Platform::SystemClock>()), m_clock(*m_systemClock)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeWebServer::accept);
    // Port 0 lets the system choose a free port, so several servers can run side by side;
    // baseUrl() reports the chosen one.
    m_server.listen(QHostAddress::LocalHost, 0);
}

// Delays and intervals follow the given clock, so a test that controls it decides when they
// elapse.
FakeWebServer::FakeWebServer(Platform::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeWebServer::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeWebServer::~FakeWebServer()
{
    for (const auto& connection : m_connections) {
        connection->timer.cancel();
        if (connection->socket) {
            // abort() emits disconnected immediately, and the handler from accept() would erase
            // from m_connections during this loop; disconnecting first prevents that.
            connection->socket->disconnect(this);
            connection->socket->abort();
        }
    }
}

QUrl FakeWebServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeWebServer::on(const QByteArray& method, const QByteArray& path, Reply reply)
{
    on(method, path, QList<Reply>{std::move(reply)});
}

// Replaces an earlier route for the same method and path, including replies not yet used. The list
// is served in order, and its last entry repeats.
void FakeWebServer::on(const QByteArray& method, const QByteArray& path, QList<Reply> replies)
{
    m_routes.insert({method, path}, Route{std::move(replies), {}});
}

void FakeWebServer::on(const QByteArray& method, const QByteArray& path, Responder responder)
{
    m_routes.insert({method, path}, Route{{}, std::move(responder)});
}

// Reads routes from a JSON array. They are collected in loaded and registered only after the whole
// file has been read, so a failed load leaves the existing routes as they were.
bool FakeWebServer::load(const QString& file, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &parseError);
    // Covers broken JSON too, since a failed parse gives a null document, which is not an array.
    if (!document.isArray())
        return fail(QStringLiteral("%1 is not a JSON array of routes (%2)").arg(file, parseError.errorString()));

    // Body files are found relative to the JSON file, not to the working directory.
    const QDir folder = QFileInfo(file).absoluteDir();
    QHash<QPair<QByteArray, QByteArray>, QList<Reply>> loaded;
    QList<QPair<QByteArray, QByteArray>> order;
    const QJsonArray routes = document.array();
    for (qsizetype i = 0; i < routes.size(); ++i) {
        const QJsonObject route = routes.at(i).toObject();
        const QByteArray path = route.value(QLatin1String("path")).toString().toUtf8();
        // Also catches an entry that is not an object, because it converts to an empty one. The
        // index in the message counts from 0.
        if (path.isEmpty())
            return fail(QStringLiteral("route %1 of %2 has no path").arg(i).arg(file));
        const QByteArray method = route.value(QLatin1String("method")).toString(QStringLiteral("GET")).toUtf8();

        Reply reply;
        const QString failure = route.value(QLatin1String("fail")).toString();
        if (failure == QLatin1String("close"))
            reply.kind = Reply::Kind::Close;
        else if (failure == QLatin1String("silent"))
            reply.kind = Reply::Kind::Silent;
        reply.status = route.value(QLatin1String("status")).toInt(200);
        const QJsonObject headers = route.value(QLatin1String("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            reply.headers.append(qMakePair(it.key().toUtf8(), it.value().toString().toUtf8()));
        const QJsonValue body = route.value(QLatin1String("body"));
        // A string is sent as it stands. An object or array is written as compact JSON and gets a
        // JSON content type unless the route names its own. Other kinds of value are ignored.
        if (body.isString()) {
            reply.body = body.toString().toUtf8();
        } else if (body.isObject() || body.isArray()) {
            reply.body = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
            if (!hasHeader(reply.headers, "Content-Type"))
                reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        }
        // A file replaces the body given inline, but a content type added for that body remains.
        const QString bodyFile = route.value(QLatin1String("file")).toString();
        if (!bodyFile.isEmpty()) {
            QFile bytes(folder.filePath(bodyFile));
            if (!bytes.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read %1: %2").arg(bytes.fileName(), bytes.errorString()));
            reply.body = bytes.readAll();
        }
        for (const QJsonValue chunk : route.value(QLatin1String("chunks")).toArray())
            reply.chunks.append(chunk.toString().toUtf8());
        reply.delay = route.value(QLatin1String("delay")).toDouble();
        reply.interval = route.value(QLatin1String("interval")).toDouble();
        const QString ending = route.value(QLatin1String("ending")).toString();
        if (ending == QLatin1String("cut"))
            reply.ending = Ending::Cut;
        else if (ending == QLatin1String("hold"))
            reply.ending = Ending::Hold;

        const QPair<QByteArray, QByteArray> key{method, path};
        if (!loaded.contains(key))
            order.append(key);
        // Entries with the same method and path form a sequence: two for GET /a with statuses 503
        // and 200 answer the first request with 503 and later ones with 200.
        loaded[key].append(reply);
    }
    // Replaces the routes named in the file and keeps the others.
    for (const auto& key : order)
        on(key.first, key.second, loaded.value(key));
    return true;
}

// The condition is tested before the deadline, so one that already holds succeeds even with ms at
// 0. Between tests events are processed for up to about 10 ms, which is what lets the server
// itself make progress.
bool FakeWebServer::waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Counts all requests recorded so far, not just those that arrive during the wait.
bool FakeWebServer::waitForRequests(int count, int ms)
{
    return waitFor([&] { return m_requests.size() >= count; }, ms);
}

bool FakeWebServer::waitForClientClosures(int count, int ms)
{
    return waitFor([&] { return m_clientClosures >= count; }, ms);
}

void FakeWebServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.push_back(connection);
        std::weak_ptr<Connection> weak = connection;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto connection = weak.lock())
                read(connection);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak, socket] {
            if (auto connection = weak.lock()) {
                // Only a disconnection this side did not begin counts as the client's; close()
                // sets the flag beforehand.
                if (!connection->closing)
                    ++m_clientClosures;
                connection->closing = true;
                connection->held = false;
                connection->timer.cancel();
                // Drops the owning entry; the local pointer keeps the connection alive to the end
                // of this block.
                std::erase(m_connections, connection);
            }
            // The socket is still emitting its signal here, so it may not be deleted directly.
            socket->deleteLater();
        });
    }
}

// Runs whenever bytes arrive, and a request may come in pieces. Until it is complete nothing but
// the buffer is kept, and the head is parsed afresh each time. One request is served per
// connection; later bytes are buffered but not parsed.
void FakeWebServer::read(const std::shared_ptr<Connection>& connection)
{
    connection->buffer += connection->socket->readAll();
    if (connection->requestRead)
        return;
    const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection->buffer.size() > kMaxHead)
            close(connection);
        return;
    }

    Request request;
    const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // For "/a?x=1&y" the path is "/a", the query "x=1&y", and the items are x with "1" and y with
    // an empty value. The path stays percent-encoded, so routes must be written that way.
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const QByteArray& item : request.query.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        request.queryItems.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming removes the carriage return left by splitting at line feeds.
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Only the first colon separates, so a value such as "localhost:80" stays whole. Lines
        // without a name are skipped.
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Text that is not a number converts to 0, and the request then has no body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    const qsizetype bodyStart = headEnd + 4;
    // With the head ending at 40 and a length of 10, the body starts at 44 and 54 bytes are
    // needed; until then wait for the next readyRead.
    if (connection->buffer.size() - bodyStart < length)
        return;
    request.body = connection->buffer.mid(bodyStart, length);
    // Set before the signal and the responder run, so that events processed inside them cannot
    // handle the same request twice.
    connection->requestRead = true;

    m_requests.append(request);
    // Emitted before the reply is chosen, so a directly connected slot can still set the route for
    // this very request.
    emit requestReceived(request);
    const Reply reply = replyFor(request);
    switch (reply.kind) {
    case Reply::Kind::Close:
        close(connection);
        return;
    case Reply::Kind::Silent:
        return;
    case Reply::Kind::Answer:
        break;
    }
    if (reply.delay > 0) {
        std::weak_ptr<Connection> weak = connection;
        // The reply is captured by value because the local one is gone when the timer fires.
        connection->timer = m_clock.after(reply.delay, this, [this, weak, reply] {
            if (auto connection = weak.lock(); connection && connection->socket)
                answer(connection, reply);
        });
    } else {
        answer(connection, reply);
    }
}

FakeWebServer::Reply FakeWebServer::replyFor(const Request& request)
{
    auto route = m_routes.find({request.method, request.path});
    if (route == m_routes.end()) {
        // Starts below zero so that a bare "*", whose stem is empty, can match.
        qsizetype longest = -1;
        for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
            const QByteArray& pattern = it.key().second;
            if (it.key().first != request.method || !pattern.endsWith('*'))
                continue;
            const QByteArray stem = pattern.chopped(1);
            if (request.path.startsWith(stem) && stem.size() > longest) {
                longest = stem.size();
                route = it;
            }
        }
    }
    if (route == m_routes.end())
        return Reply::text("No fixture for " + request.method + ' ' + request.path, 404);
    if (route->responder)
        return route->responder(request);
    // Replies A, B, C are served as A, B, C, C and so on, because the last one is not taken out.
    if (route->replies.size() > 1)
        return route->replies.takeFirst();
    // An empty list gives a default Reply here.
    return route->replies.value(0);
}

void FakeWebServer::answer(const std::shared_ptr<Connection>& connection, const Reply& reply)
{
    // A held reply needs chunked encoding because its length is not known in advance. When
    // chunked, only the chunks are sent and reply.body is ignored.
    const bool chunked = !reply.chunks.isEmpty() || reply.ending == Ending::Hold;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    connection->socket->write(head);

    if (!chunked) {
        if (reply.ending == Ending::Cut) {
            // Content-Length promised the whole body: for 10 bytes only 5 follow before the close,
            // so the client sees a truncated reply.
            connection->socket->write(reply.body.left(reply.body.size() / 2));
        } else {
            connection->socket->write(reply.body);
        }
        close(connection);
        return;
    }
    sendChunks(connection, reply, 0);
}

// Sends chunks starting at from and schedules itself again whenever a pause is due. With three
// chunks and an interval, the first goes at once, the second after one interval and the third
// after two; without an interval all go in one pass.
void FakeWebServer::sendChunks(const std::shared_ptr<Connection>& connection, const Reply& reply, int from)
{
    for (int i = from; i < reply.chunks.size(); ++i) {
        // The chunk at from has already had its pause; without the i > from test each resumed call
        // would only wait again.
        if (i > from && reply.interval > 0) {
            std::weak_ptr<Connection> weak = connection;
            connection->timer = m_clock.after(reply.interval, this, [this, weak, reply, i] {
                if (auto connection = weak.lock(); connection && connection->socket)
                    sendChunks(connection, reply, i);
            });
            return;
        }
        const QByteArray& chunk = reply.chunks.at(i);
        if (!chunk.isEmpty()) // an empty chunk would end the body
            connection->socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    }
    end(connection, reply.ending);
}

void FakeWebServer::end(const std::shared_ptr<Connection>& connection, Ending ending)
{
    switch (ending) {
    case Ending::Complete:
        // The zero-sized chunk marks a complete body. Ending::Cut closes without it, which the
        // client can recognise as a broken transfer.
        connection->socket->write("0\r\n\r\n");
        close(connection);
        break;
    case Ending::Cut:
        close(connection);
        break;
    case Ending::Hold:
        connection->held = true;
        break;
    }
}

void FakeWebServer::close(const std::shared_ptr<Connection>& connection)
{
    // Set before disconnecting, because disconnected may be emitted within that call and would
    // otherwise be counted as a client closure.
    connection->closing = true;
    connection->held = false;
    if (connection->socket)
        connection->socket->disconnectFromHost();
}

// Sends the same chunk to every held connection. An empty one is dropped, as its zero size would
// end their bodies.
void FakeWebServer::push(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return;
    for (const auto& connection : m_connections)
        if (connection->held && connection->socket)
            connection->socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
}

void FakeWebServer::finishHeld()
{
    // Iterates over a copy, because closing can run the disconnected handler, which erases from
    // m_connections.
    const auto connections = m_connections;
    for (const auto& connection : connections)
        if (connection->held && connection->socket)
            end(connection, Ending::Complete);
}

// Closes held replies without the final chunk, so clients see them break off, whereas finishHeld()
// ends them properly.
void FakeWebServer::cutHeld()
{
    const auto connections = m_connections;
    for (const auto& connection : connections)
        if (connection->held && connection->socket)
            close(connection);
}

} // namespace Testing
