#pragma once

#include "Features/Agents/AgentToken.h"
#include "NotchCore/AgentEvent.h"

#include <QByteArray>
#include <QString>

struct HTTPRequest;

/// Where the agent server sends each request, and the bytes of what it answers at once.
/// Used on the server's thread only.
class AgentRouter {
public:
    /// Requests must carry `token` in "x-quillmere-token" (or the token file's newer one).
    explicit AgentRouter(const QString& token);

    struct Outcome {
        enum class Kind {
            /// Send `reply`; nothing else happens.
            reply,
            /// Send `reply` and hand the request's event() to the store.
            record,
            /// Hold the connection until the request's event() has its decision.
            hold,
        };
        Kind kind = Kind::reply;
        QByteArray reply;
    };

    /// Whether `request` (its head is enough) carries the token.
    bool authorized(const HTTPRequest& request);
    /// What to do with the whole `request`. Its event is not decoded yet.
    Outcome route(const HTTPRequest& request);
    /// The event of a request that route() records or holds. Any thread.
    static NotchCore::Result<NotchCore::AgentEvent> event(const HTTPRequest& request);

    /// The bytes sent for `status` and `body`; 204 carries no body.
    static QByteArray reply(int status, const QByteArray& body);

private:
    FollowedToken m_token;
    // The answers of nearly every request, made once and shared.
    const QByteArray m_healthReply;
    const QByteArray m_eventReply;
};
