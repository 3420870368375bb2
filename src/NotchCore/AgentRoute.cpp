/*
 * Sorts a request to the agent server into an action and builds the event where the action carries
 * one. decide() runs its checks in a fixed order and only tests that the body decodes; eventOf()
 * decodes it for real and fills gaps from the headers. of() joins the two, and status() maps the
 * action to a number.
 */
#include "NotchCore/AgentRoute.h"

namespace NotchCore {

AgentRoute AgentRoute::of(const AgentRequest& request)
{
    AgentRoute route = decide(request);
    if (route.action == Action::record || route.action == Action::hold) {
        auto event = eventOf(request);
        if (!event.ok())
            return {Action::badRequest, {}};
        route.event = std::move(event).value();
    }
    return route;
}

AgentRoute AgentRoute::decide(const AgentRequest& request)
{
    if (request.method == "GET" && request.path == "/health")
        return {Action::health, {}};
    // An empty function counts as no token. GET /health has already returned, so it never asks.
    if (!request.authorized || !request.authorized())
        return {Action::unauthorized, {}};
    // Tested before the path, so an unknown path with an unreadable body gives badRequest, not
    // notFound.
    if (request.method != "POST" || !AgentEvent::decodes(request.body))
        return {Action::badRequest, {}};
    if (request.path == "/event")
        return {Action::record, {}};
    if (request.path == "/permission")
        return {Action::hold, {}};
    return {Action::notFound, {}};
}

Result<AgentEvent> AgentRoute::eventOf(const AgentRequest& request)
{
    auto decoded = AgentEvent::decode(request.body);
    if (!decoded.ok())
        return decoded;
    AgentEvent event = std::move(decoded).value();
    if (!event.agent && !request.agentHeader.empty())
        event.agent = std::string(request.agentHeader);
    if (!event.host && !request.hostHeader.empty())
        event.host = std::string(request.hostHeader);
    return event;
}

int AgentRoute::status() const
{
    switch (action) {
    case Action::health:
    case Action::record:
        return 200;
    case Action::hold:
        return 0;
    case Action::unauthorized:
        return 401;
    case Action::badRequest:
        return 400;
    case Action::notFound:
        return 404;
    }
    return 0;
}

} // namespace NotchCore
