/*
 * Answers web requests from memory and keeps every one for the test to inspect. send() and
 * stream() both build a Call and pass it to start(), which records it and, if a canned answer
 * matches, queues delivery on the event loop. Otherwise the call waits for respond() or chunk().
 * Whole answers go through deliver(), which checks before each step that the call is still wanted.
 * Calls are not removed, so an index stays valid for the client's life.
 */
#include "FakeWebClient.h"

#include <QTimer>

using Platform::WebHandle;
using Platform::WebRequest;
using Platform::WebResponse;

namespace Testing {

FakeWebClient::FakeWebClient() = default;

FakeWebClient::~FakeWebClient()
{
    // Handles share this state and can outlive the client, so they must not go on looking active.
    for (const auto& call : m_calls)
        call->state->active = false;
}

QString FakeWebClient::key(const QByteArray& method, const QUrl& url)
{
    // Method case, query and fragment do not matter: "get" for /a?x=1#f and "GET" for /a give the
    // same key.
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ')
        + url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

void FakeWebClient::on(const QByteArray& method, const QUrl& url, WebResponse response, QList<QByteArray> chunks)
{
    m_canned.insert(key(method, url), Canned{std::move(response), std::move(chunks)});
}

WebHandle FakeWebClient::send(const WebRequest& request, QObject* context, std::function<void(const WebResponse&)> done)
{
    auto call = std::make_shared<Call>();
    call->request = request;
    call->context = context;
    // The QPointer turns null when its object dies; this flag tells that apart from a request made
    // without a context.
    call->hadContext = context != nullptr;
    call->done = std::move(done);
    return start(std::move(call));
}

WebHandle FakeWebClient::stream(const WebRequest& request, QObject* context, Platform::WebStream callbacks)
{
    auto call = std::make_shared<Call>();
    call->request = request;
    call->context = context;
    call->hadContext = context != nullptr;
    call->streamed = true;
    // Copied before callbacks is moved from on the next line.
    call->done = callbacks.done;
    call->callbacks = std::move(callbacks);
    return start(std::move(call));
}

WebHandle FakeWebClient::start(std::shared_ptr<Call> call)
{
    // The call owns the state that holds this function, so a strong pointer would form a cycle and
    // neither would be freed.
    std::weak_ptr<Call> weak = call;
    call->state->abort = [weak] {
        if (auto call = weak.lock())
            call->cancelled = true;
    };
    m_calls.push_back(call);
    const auto canned = m_canned.constFind(key(call->request.method, call->request.url));
    if (canned != m_canned.constEnd()) {
        const Canned answer = *canned;
        // With m_queue as the timer's context, a client destroyed first takes the queued delivery
        // with it, and the captured this is not used.
        QTimer::singleShot(0, &m_queue, [this, call, answer] { deliver(call, answer.response, answer.chunks); });
    }
    return WebHandle(call->state);
}

bool FakeWebClient::isPending(int index) const
{
    return m_calls.at(index)->wanted();
}

bool FakeWebClient::isCancelled(int index) const
{
    const auto& call = m_calls.at(index);
    return call->cancelled || (call->hadContext && !call->context);
}

void FakeWebClient::respond(int index, const WebResponse& response, const QList<QByteArray>& chunks)
{
    deliver(m_calls.at(index), response, chunks);
}

void FakeWebClient::chunk(int index, const QByteArray& bytes)
{
    const auto& call = m_calls.at(index);
    if (!call->streamed || !call->wanted())
        return;
    if (!call->headSent) {
        call->headSent = true;
        WebResponse head;
        head.status = 200;
        if (call->callbacks.head)
            call->callbacks.head(head);
        // The head callback may have cancelled the request or destroyed its context.
        if (!call->wanted())
            return;
    }
    if (call->callbacks.chunk)
        call->callbacks.chunk(bytes);
}

void FakeWebClient::deliver(const std::shared_ptr<Call>& call, const WebResponse& response,
                            const QList<QByteArray>& chunks)
{
    if (!call->wanted())
        return;
    WebResponse end = response;
    if (call->streamed) {
        end.body.clear();
        // An answer without a status stands for a failure before any response, so it gets no head,
        // only the end.
        if (!call->headSent && response.status > 0) {
            call->headSent = true;
            WebResponse head = response;
            head.body.clear();
            // The head looks successful even if the answer carries a failure; that failure arrives
            // with done, after the chunks.
            head.failure = WebResponse::Failure::None;
            head.failureText.clear();
            if (call->callbacks.head)
                call->callbacks.head(head);
        }
        // Given chunks win over the body; a body alone becomes one piece, and with neither no
        // chunk is sent.
        const QList<QByteArray> pieces =
            chunks.isEmpty() && !response.body.isEmpty() ? QList<QByteArray>{response.body} : chunks;
        for (const QByteArray& piece : pieces) {
            if (!call->wanted())
                return;
            if (call->callbacks.chunk)
                call->callbacks.chunk(piece);
        }
        if (!call->wanted())
            return;
    } else if (!chunks.isEmpty()) {
        end.body = chunks.join();
    }
    // Set before done runs, so the callback finds the request finished and a second respond() is
    // ignored.
    call->state->active = false;
    call->state->abort = nullptr;
    if (call->done)
        call->done(end);
}

} // namespace Testing
