#pragma once

#include "NotchCore/AgentEvent.h"

#include <functional>
#include <string_view>

namespace NotchCore {

/// What of a whole request to the agent server decides where it goes.
struct AgentRequest {
    /// The request line's first word, case kept.
    std::string_view method;
    /// Without its query part.
    std::string_view path;
    std::string_view body;
    /// The "x-quillmere-agent" and "x-quillmere-host" headers; empty when absent.
    std::string_view agentHeader;
    std::string_view hostHeader;
    /// Whether the request carries the token; asked only where the route depends on it.
    std::function<bool()> authorized;
};

/// Where one request to the agent server goes: answered at once, its event recorded, or
/// its event held until a decision.
struct AgentRoute {
    enum class Action { health, record, hold, unauthorized, badRequest, notFound };

    Action action = Action::notFound;
    /// The event of `record` and `hold`: the body's, with the agent and host of the headers
    /// where the body names none.
    AgentEvent event;

    /// Only GET /health goes without the token; then the method must be POST and the body
    /// an event, and only then does the path count.
    static AgentRoute of(const AgentRequest& request);
    /// The action of of(), found without building the event: `event` stays empty, so the
    /// answer can go out before eventOf() decodes it.
    static AgentRoute decide(const AgentRequest& request);
    /// The event of a request that decide() sends to `record` or `hold`.
    static Result<AgentEvent> eventOf(const AgentRequest& request);
    /// The status answered at once: 200 for `health` and `record`, 401, 400, 404; 0 for `hold`.
    int status() const;
};

} // namespace NotchCore
