/*
 * Sends HTTP requests through one shared network access manager and hands back each answer whole
 * or, for a stream, as a head, then chunks, then the done call. send() and stream() each fill a
 * Flight and pass it to start(), which refuses other schemes, connects the reply's signals and
 * arms the timeout; finish() closes the request. The lambdas on the reply keep the Flight alive,
 * while the caller's handle is built on its State, whose active flag silences the callbacks.
 * m_inFlight lets the destructor silence the replies still open.
 */
#include "Platform/QtWebClient.h"

#include "Platform/Clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace Platform {

namespace {

// A user's proxy must never see the local fake server (nor catch a loopback request in
// a proxy that cannot reach it), while every request to the internet keeps using it.
class LoopbackDirectProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return QtWebClient::proxiesFor(query.url());
    }
};

// Qt reports an HTTP error status as a reply error; those are answers, not failures.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt numbers content and server errors in two separate ranges. A 404 is ContentNotFoundError,
    // in the first; a 400 becomes ProtocolInvalidOperationError, which lies outside both and is
    // named on its own.
    const int code = error;
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

WebResponse failure(WebResponse::Failure kind, QString text)
{
    WebResponse response;
    response.failure = kind;
    response.failureText = std::move(text);
    return response;
}

QByteArray userAgent()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QByteArray("Quillmere") : "Quillmere/" + version.toUtf8();
}

} // namespace

struct QtWebClient::Flight {
    std::shared_ptr<WebHandle::State> state = std::make_shared<WebHandle::State>();
    QPointer<QNetworkReply> reply;
    QPointer<QObject> context;
    // A QPointer is null both when no context was given and when the context has died; this flag
    // tells the two apart, and only the second ends the request.
    bool hadContext = false;
    bool streamed = false;
    std::function<void(const WebResponse&)> done;
    WebStream callbacks;
    double timeout = 0;
    double lastActivity = 0;
    bool timedOut = false;
    TimerHandle timer;
    bool headSent = false;

    // False once the caller no longer wants to hear of this request.
    bool wanted() const { return state->active && (!hadContext || context); }

    WebResponse head() const
    {
        WebResponse response;
        // Gives 0 when no HTTP answer came, which finish() uses to tell a status from a transport
        // error.
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply->rawHeaderPairs();
        return response;
    }

    // Hands over the status and headers once, before any body. Returns wanted().
    bool sendHead()
    {
        // The status attribute is valid only once the response's headers are in, so a request that
        // never connects sends no head.
        if (!headSent && streamed && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            headSent = true;
            if (callbacks.head)
                callbacks.head(head());
        }
        return wanted();
    }

    // Hands over what has arrived of a streamed body. Returns wanted().
    bool sendChunk()
    {
        if (!sendHead())
            return false;
        const QByteArray bytes = reply->readAll();
        if (!bytes.isEmpty() && callbacks.chunk)
            callbacks.chunk(bytes);
        // Asked again because the chunk callback may itself have cancelled the request.
        return wanted();
    }
};

QtWebClient::QtWebClient(Clock& clock) : m_clock(clock)
{
}

QNetworkAccessManager& QtWebClient::manager()
{
    // Made with the first request: nothing at rest fetches anything.
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        // The manager takes ownership of the factory.
        m_manager->setProxyFactory(new LoopbackDirectProxies);
    }
    return *m_manager;
}

QtWebClient::~QtWebClient()
{
    // The manager deletes its replies; none of them may call back while it does.
    for (auto& [reply, state] : m_inFlight) {
        // The state is shared with the caller's handle, which may outlive this client, so its
        // abort function is cleared too.
        state->active = false;
        state->abort = nullptr;
        reply->disconnect();
    }
}

QList<QNetworkProxy> QtWebClient::proxiesFor(const QUrl& url)
{
    if (isLoopback(url))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
}

WebHandle QtWebClient::send(const WebRequest& request, QObject* context, std::function<void(const WebResponse&)> done)
{
    auto flight = std::make_shared<Flight>();
    flight->done = std::move(done);
    return start(request, context, std::move(flight));
}

WebHandle QtWebClient::stream(const WebRequest& request, QObject* context, WebStream callbacks)
{
    auto flight = std::make_shared<Flight>();
    flight->streamed = true;
    // Copied before the callbacks are moved from; finish() then calls done the same way for both
    // kinds of request.
    flight->done = callbacks.done;
    flight->callbacks = std::move(callbacks);
    return start(request, context, std::move(flight));
}

WebHandle QtWebClient::start(const WebRequest& request, QObject* context, std::shared_ptr<Flight> flight)
{
    flight->context = context;
    flight->hadContext = context != nullptr;
    WebHandle handle(flight->state);

    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Outside data names these addresses; a file or data address is never read here.
        const WebResponse refused =
            failure(WebResponse::Failure::Transport,
                    QStringLiteral("Cannot fetch \"%1\" because only http and https addresses are fetched")
                        .arg(request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        // Deferred, so the caller holds the handle first and can still cancel. The manager is the
        // timer's context, so nothing fires once the client is gone.
        QTimer::singleShot(0, &manager(), [flight, refused] {
            if (!flight->wanted())
                return;
            flight->state->active = false;
            if (flight->done)
                flight->done(refused);
        });
        return handle;
    }

    QNetworkRequest networkRequest(request.url);
    // Qt would introduce itself as "Mozilla/5.0"; the program names itself instead, as a
    // platform's own HTTP stack does, unless the request brings its own.
    if (headerValue(request.headers, "User-Agent").isEmpty())
        networkRequest.setRawHeader("User-Agent", userAgent());
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    const QByteArray method = request.method.toUpper();
    QNetworkReply* reply = nullptr;
    // A GET with a body goes through sendCustomRequest(), as this get() call carries none.
    if (method == "GET" && request.body.isEmpty())
        reply = manager().get(networkRequest);
    else if (method == "HEAD")
        reply = manager().head(networkRequest);
    else
        reply = manager().sendCustomRequest(networkRequest, method, request.body);
    flight->reply = reply;
    m_inFlight.emplace(reply, flight->state);

    QPointer<QNetworkReply> guard(reply);
    // Captures only the guarded reply. Capturing the flight would make a cycle, since the flight
    // owns this state.
    flight->state->abort = [guard] {
        if (guard)
            guard->abort();
    };
    if (context) {
        QObject::connect(context, &QObject::destroyed, reply, [state = flight->state, guard] {
            // Set inactive before the abort: abort() makes the reply emit finished, and finish()
            // must then call nobody.
            state->active = false;
            state->abort = nullptr;
            if (guard)
                guard->abort();
        });
    }

    auto touch = [this, flight] { flight->lastActivity = m_clock.uptime(); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, touch);
    // A report with nothing sent yet does not count as activity.
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [touch](qint64 sent, qint64) {
        if (sent > 0)
            touch();
    });
    // A body that is not streamed stays in the reply's buffer until finish() reads it whole.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [touch, flight] {
        touch();
        if (flight->streamed && flight->wanted())
            flight->sendChunk();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, flight] { finish(flight); });

    flight->timeout = request.timeout;
    flight->lastActivity = m_clock.uptime();
    if (request.timeout > 0)
        armTimeout(flight, request.timeout);
    return handle;
}

void QtWebClient::armTimeout(const std::shared_ptr<Flight>& flight, double seconds)
{
    // The flight holds the timer, so the callback holds the flight only weakly and does not
    // prolong its life.
    std::weak_ptr<Flight> weak = flight;
    flight->timer = m_clock.after(seconds, flight->reply, [this, weak] {
        const auto flight = weak.lock();
        if (!flight || !flight->reply)
            return;
        // The timeout limits silence, not the whole duration. With 30 s and the last activity at
        // 20 s, the timer firing at 30 s finds 10 s of quiet and is armed for 20 s more; if
        // nothing comes by 50 s, the request is aborted.
        const double quiet = m_clock.uptime() - flight->lastActivity;
        // A little slack, so a timer that fires on the dot counts as having waited.
        if (quiet + 1e-6 >= flight->timeout) {
            // Set before abort(), which leads to finish(), where the flag turns the abort into a
            // TimedOut failure.
            flight->timedOut = true;
            flight->reply->abort();
        } else {
            armTimeout(flight, flight->timeout - quiet);
        }
    });
}

void QtWebClient::finish(const std::shared_ptr<Flight>& flight)
{
    QNetworkReply* reply = flight->reply;
    if (!reply)
        return;
    m_inFlight.erase(reply);
    flight->timer.cancel();
    // Deleted later, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    if (!flight->wanted()) {
        flight->state->active = false;
        return;
    }

    // Delivers the last bytes, and the head if no body ever came. If a callback cancels here, done
    // is not called.
    if (flight->streamed && !flight->sendChunk())
        return;

    WebResponse response = flight->head();
    const QNetworkReply::NetworkError error = reply->error();
    if (flight->timedOut) {
        response.failure = WebResponse::Failure::TimedOut;
        // An HTTP error status is an answer: a 404 arrives with its status and no failure. A
        // connection that breaks after a 200 is a Transport failure that keeps the status.
        response.failureText = QStringLiteral("The request timed out");
    } else if (error != QNetworkReply::NoError && !(response.status > 0 && isHttpStatusError(error))) {
        response.failure = WebResponse::Failure::Transport;
        response.failureText = reply->errorString();
    }
    if (!flight->streamed)
        response.body = reply->readAll();

    // The state is closed before done runs, so the request already counts as over inside that
    // callback.
    flight->state->active = false;
    flight->state->abort = nullptr;
    if (flight->done)
        flight->done(response);
}

} // namespace Platform
