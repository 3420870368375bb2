/*
 * Classifies a parsed request and builds response bytes. NotchCore::AgentRoute decides from the
 * method, path and body, with the token check passed in as a callback, and route() translates its
 * action into an outcome for the server to carry out. Decoding the event is a separate static step
 * that touches neither the token nor the prepared replies, so it can run on another thread.
 */
#include "Features/Agents/AgentRouter.h"

#include "Features/Agents/HTTPRequest.h"
#include "NotchCore/AgentRoute.h"

#include <string_view>

namespace {

// Borrows the bytes without copying: the view is valid only while the request's buffers live
// unchanged.
std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

} // namespace

AgentRouter::AgentRouter(const QString& token)
    : m_token(token), m_healthReply(reply(200, QByteArrayLiteral("{\"ok\":true}"))),
      m_eventReply(reply(200, QByteArrayLiteral("{}")))
{
}

bool AgentRouter::authorized(const HTTPRequest& request)
{
    // A request without the header is refused here and never reaches the token comparison.
    return request.headers.contains("x-quillmere-token") && m_token.matches(request.headers.value("x-quillmere-token"));
}

AgentRouter::Outcome AgentRouter::route(const HTTPRequest& request)
{
    using Action = NotchCore::AgentRoute::Action;
    // The agent and host names stay empty, as they are not passed for the decision; event()
    // supplies them from the headers.
    const NotchCore::AgentRoute route = NotchCore::AgentRoute::decide(
        {view(request.method), view(request.path), view(request.body), {}, {}, [&] { return authorized(request); }});
    switch (route.action) {
    case Action::health:
        return {Outcome::Kind::reply, m_healthReply};
    case Action::record:
        return {Outcome::Kind::record, m_eventReply};
    case Action::hold:
        // No bytes yet: the answer depends on a decision that comes later.
        return {Outcome::Kind::hold, {}};
    case Action::unauthorized:
    case Action::badRequest:
    case Action::notFound:
        break;
    }
    // The refusals differ only in the status, which the route supplies; their body is empty.
    return {Outcome::Kind::reply, reply(route.status(), {})};
}

NotchCore::Result<NotchCore::AgentEvent> AgentRouter::event(const HTTPRequest& request)
{
    // No token check is passed here, so callers must have had route() accept the request first.
    return NotchCore::AgentRoute::eventOf({view(request.method),
                                           view(request.path),
                                           view(request.body),
                                           view(request.headers.value("x-quillmere-agent")),
                                           view(request.headers.value("x-quillmere-host")),
                                           {}});
}

QByteArray AgentRouter::reply(int status, const QByteArray& body)
{
    // Returns before a type or length header is written, so a `body` given with 204 is dropped.
    if (status == 204)
        return QByteArrayLiteral("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    QByteArray reason;
    switch (status) {
    case 200:
        reason = "OK";
        break;
    case 400:
        reason = "Bad Request";
        break;
    case 401:
        reason = "Unauthorized";
        break;
    case 404:
        reason = "Not Found";
        break;
    default:
        reason = "OK";
        break;
    }
    // The length counts bytes, so {"ok":true} announces 11.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}
