#include "NotchCore/AgentRoute.h"

namespace NotchCore {

AgentRoute AgentRoute::of(const AgentRequest& request)
{
    if (request.method == "GET" && request.path == "/health")
        return {Action::health, {}};
    if (!request.authorized || !request.authorized())
        return {Action::unauthorized, {}};
    if (request.method != "POST")
        return {Action::badRequest, {}};
    auto decoded = AgentEvent::decode(request.body);
    if (!decoded.ok())
        return {Action::badRequest, {}};
    AgentEvent event = std::move(decoded).value();
    if (!event.agent && !request.agentHeader.empty())
        event.agent = std::string(request.agentHeader);
    if (!event.host && !request.hostHeader.empty())
        event.host = std::string(request.hostHeader);

    if (request.path == "/event")
        return {Action::record, std::move(event)};
    if (request.path == "/permission")
        return {Action::hold, std::move(event)};
    return {Action::notFound, {}};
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
