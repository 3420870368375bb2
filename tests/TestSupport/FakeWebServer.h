#pragma once

#include "Platform/Clock.h"
#include "Platform/WebClient.h"

#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace Testing {

/// A small HTTP/1.1 server on 127.0.0.1 (a free port) that stands in for every web
/// service: canned answers by method and path, a record of every request, answers that
/// wait, stream, break off or never come. Each answer closes its connection. Delays run
/// on the clock it is given (a FakeClock in tests), so nothing waits in real time unless
/// asked to. GUI thread only.
class FakeWebServer final : public QObject {
    Q_OBJECT

public:
    /// How an answer ends.
    enum class Ending {
        /// The whole answer, then the connection closes.
        Complete,
        /// The connection closes in the middle of the body: after the chunks, or after
        /// half the body when there are none.
        Cut,
        /// The connection stays open after the chunks; push(), finishHeld() and cutHeld()
        /// go on with it.
        Hold,
    };

    struct Reply {
        enum class Kind {
            Answer,
            /// Close the connection without answering.
            Close,
            /// Never answer; keep the connection open.
            Silent,
        };

        Kind kind = Kind::Answer;
        int status = 200;
        Platform::WebHeaders headers;
        /// Sent with a Content-Length when there are no chunks.
        QByteArray body;
        /// Sent one by one in the chunked transfer coding, in place of `body`.
        QList<QByteArray> chunks;
        /// Seconds before the status line.
        double delay = 0;
        /// Seconds between two chunks.
        double interval = 0;
        Ending ending = Ending::Complete;

        static Reply json(const QByteArray& body, int status = 200);
        static Reply text(const QByteArray& body, int status = 200);
        /// A server-sent event stream of these chunks.
        static Reply events(const QList<QByteArray>& chunks, Ending ending = Ending::Complete);
        static Reply closed();
        static Reply silent();
    };

    /// One request as it arrived.
    struct Request {
        QByteArray method;
        /// The path as sent (percent-encoded), without the query.
        QByteArray path;
        /// The query as sent, without "?".
        QByteArray query;
        /// The query's items decoded, in order; "+" stays "+".
        QList<QPair<QString, QString>> queryItems;
        Platform::WebHeaders headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return Platform::headerValue(headers, name); }
        /// The first item of that name; a null string when absent.
        QString queryItem(const QString& name) const;
        QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    };

    using Responder = std::function<Reply(const Request&)>;

    /// Starts listening at once; delays on the system clock.
    explicit FakeWebServer(QObject* parent = nullptr);
    /// Starts listening at once; delays on `clock`.
    explicit FakeWebServer(Platform::Clock& clock, QObject* parent = nullptr);
    ~FakeWebServer() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    /// http://127.0.0.1:<port>
    QUrl baseUrl() const;

    /// Answers `method` `path` with `reply`. A path that ends in "*" matches every path
    /// that starts with the rest; an exact path wins over a prefix, a longer prefix over
    /// a shorter. Replaces the route's earlier answers.
    void on(const QByteArray& method, const QByteArray& path, Reply reply);
    /// Answers with these replies in turn; the last one stays for every later request.
    void on(const QByteArray& method, const QByteArray& path, QList<Reply> replies);
    /// Answers with whatever `responder` makes of each request.
    void on(const QByteArray& method, const QByteArray& path, Responder responder);
    /// Adds the routes of a fixture file (see FakeWebServerMain.cpp for its form).
    /// Returns false with `error` set when the file cannot be read.
    bool load(const QString& file, QString* error);

    /// Every request so far, in arrival order.
    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    /// Connections that the client closed before the answer was complete.
    int clientClosures() const { return m_clientClosures; }

    /// Runs the event loop until `count` requests (in all) have arrived, or `ms` passed.
    bool waitForRequests(int count, int ms = 5000);
    /// Runs the event loop until `count` client closures (in all) happened, or `ms` passed.
    bool waitForClientClosures(int count, int ms = 5000);

    /// Sends one more chunk on every held answer.
    void push(const QByteArray& chunk);
    /// Ends every held answer properly.
    void finishHeld();
    /// Drops every held answer's connection.
    void cutHeld();

signals:
    void requestReceived(const Testing::FakeWebServer::Request& request);

private:
    struct Connection;
    struct Route {
        QList<Reply> replies;
        Responder responder;
    };

    void accept();
    void read(const std::shared_ptr<Connection>& connection);
    Reply replyFor(const Request& request);
    void answer(const std::shared_ptr<Connection>& connection, const Reply& reply);
    void sendChunks(const std::shared_ptr<Connection>& connection, const Reply& reply, int from);
    void end(const std::shared_ptr<Connection>& connection, Ending ending);
    void close(const std::shared_ptr<Connection>& connection);
    bool waitFor(const std::function<bool()>& done, int ms);

    std::unique_ptr<Platform::SystemClock> m_systemClock;
    Platform::Clock& m_clock;
    QTcpServer m_server;
    QHash<QPair<QByteArray, QByteArray>, Route> m_routes;
    QList<Request> m_requests;
    std::vector<std::shared_ptr<Connection>> m_connections;
    int m_clientClosures = 0;
};

} // namespace Testing
