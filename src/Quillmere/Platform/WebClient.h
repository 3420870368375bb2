#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace Platform {

/// Header fields in the order sent or received; names keep their case.
using WebHeaders = QList<QPair<QByteArray, QByteArray>>;

/// The value of the first field called `name` (compared without case); empty when absent.
QByteArray headerValue(const WebHeaders& headers, const QByteArray& name);

/// True when `url`'s host is "localhost" or a loopback address (127.0.0.0/8, ::1).
bool isLoopback(const QUrl& url);

/// One HTTP request.
struct WebRequest {
    QByteArray method = "GET";
    QUrl url;
    WebHeaders headers;
    QByteArray body;
    /// Seconds without anything sent or received after which the request gives up with
    /// `WebResponse::Failure::TimedOut`; 0 or less waits for ever.
    double timeout = 60;
};

/// What came back: an HTTP answer of any status, or a failure to get one. Failures are
/// values, never exceptions; an HTTP error status is an answer, not a failure.
struct WebResponse {
    enum class Failure {
        None,
        /// No connection, a refused or dropped one, a bad response, a TLS error.
        Transport,
        /// Nothing moved for the request's time-out.
        TimedOut,
    };

    /// The HTTP status; 0 when no HTTP answer arrived.
    int status = 0;
    WebHeaders headers;
    /// The body; also the part that arrived before a failure. Always empty for a streamed
    /// request, whose body goes to the chunk callback.
    QByteArray body;
    Failure failure = Failure::None;
    /// Why it failed, in words fit for a log line; empty without a failure.
    QString failureText;

    bool failed() const { return failure != Failure::None; }
    /// Status 200 and no failure.
    bool isOk() const { return status == 200 && !failed(); }
    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
};

/// A request in flight. Copies share it; a default-constructed handle refers to nothing.
/// Dropping a handle does not cancel.
class WebHandle {
public:
    WebHandle() = default;
    /// Aborts the request (the server sees the connection closed) and makes sure none
    /// of its callbacks runs any more, also when the answer is already on its way.
    void cancel();
    /// True until the request finished, failed or was cancelled.
    bool isActive() const;

    struct State {
        bool active = true;
        std::function<void()> abort;
    };
    explicit WebHandle(std::shared_ptr<State> state) : m_state(std::move(state)) { }

private:
    std::shared_ptr<State> m_state;
};

/// The callbacks of a streamed request; each may be empty.
struct WebStream {
    /// Once, with the final answer's status and headers (no body), before the first chunk.
    std::function<void(const WebResponse& head)> head;
    /// The body in arrival order, as it arrives.
    std::function<void(const QByteArray& bytes)> chunk;
    /// Once at the end: status, headers and the failure if any (the body stays empty).
    std::function<void(const WebResponse& end)> done;
};

/// Sends HTTP requests. GUI thread only: every callback runs on the GUI thread, never
/// inside the call that sent the request, and never after the handle was cancelled or
/// `context` was destroyed (which cancels the request).
class WebClient {
public:
    virtual ~WebClient() = default;

    /// Sends `request` and hands the whole answer to `done`, once.
    virtual WebHandle send(const WebRequest& request, QObject* context,
                           std::function<void(const WebResponse&)> done) = 0;
    /// Sends `request` and hands its body over as it arrives.
    virtual WebHandle stream(const WebRequest& request, QObject* context, WebStream callbacks) = 0;
};

} // namespace Platform
