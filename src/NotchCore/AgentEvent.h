#pragma once

#include "NotchCore/AgentTodo.h"
#include "NotchCore/JSONValue.h"
#include "NotchCore/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NotchCore {

/// One hook event posted by a coding agent: a JSON object whose keys are exactly
/// the member names below. Only `hook_event_name` is required.
struct AgentEvent {
    /// The change one task tool call makes to the agent's task list.
    struct TaskChange {
        struct Create {
            /// The identifier the tool returned, when it returned one.
            std::optional<std::string> id;
            std::string subject;
            friend bool operator==(const Create&, const Create&) = default;
        };
        struct Update {
            std::string id;
            std::optional<std::string> status;
            std::optional<std::string> subject;
            friend bool operator==(const Update&, const Update&) = default;
        };

        std::variant<Create, Update> change;

        const Create* create() const { return std::get_if<Create>(&change); }
        const Update* update() const { return std::get_if<Update>(&change); }
        friend bool operator==(const TaskChange&, const TaskChange&) = default;
    };

    AgentEvent() = default;
    /// Builds an event of our own; `tool_response` and `host` start absent.
    AgentEvent(std::optional<std::string> session_id, std::string hook_event_name, std::optional<std::string> cwd = {},
               std::optional<std::string> tool_name = {}, std::optional<JSONValue> tool_input = {},
               std::optional<std::string> message = {}, std::optional<std::string> prompt = {},
               std::optional<std::string> agent = {}, std::optional<std::string> title = {});

    std::optional<std::string> session_id;
    std::string hook_event_name;
    /// The agent's working directory.
    std::optional<std::string> cwd;
    std::optional<std::string> tool_name;
    std::optional<JSONValue> tool_input;
    std::optional<std::string> message;
    std::optional<std::string> prompt;
    /// Name of the reporting agent.
    std::optional<std::string> agent;
    std::optional<std::string> title;
    std::optional<JSONValue> tool_response;
    /// The terminal or editor hosting the agent.
    std::optional<std::string> host;

    /// Decodes one event from a JSON object. A value that is not an object, a missing
    /// or non-string `hook_event_name`, or a known key holding the wrong JSON type fails
    /// the whole event; JSON null under an optional key leaves it absent; unknown keys
    /// are ignored.
    static Result<AgentEvent> fromJson(const nlohmann::json& json);
    /// Parses and decodes a request body (UTF-8 JSON text). Never throws.
    static Result<AgentEvent> decode(std::string_view body);
    /// Whether decode(body) succeeds, found without building the event.
    static bool decodes(std::string_view body);

    /// The event as a JSON object; absent members are left out. Fails only when
    /// a JSONValue inside cannot be written (NaN or infinity).
    Result<nlohmann::json> toJson() const;

    /// `agent` trimmed of white space, or "AI agent" when that leaves nothing.
    std::string displayAgent() const;
    /// Last component of `cwd` (trailing slashes ignored), else `agent`, else "Agent".
    std::string projectName() const;
    /// One line saying what the tool call does, e.g. "Edit: /p/a.txt".
    std::string toolSummary() const;
    /// The to-do list carried by a planning tool call; absent when there is none,
    /// an empty list when the tool sent a list without usable steps.
    std::optional<std::vector<AgentTodo>> todos() const;
    /// The task-list change carried by a task tool call, if any.
    std::optional<TaskChange> taskChange() const;

    friend bool operator==(const AgentEvent&, const AgentEvent&) = default;
};

} // namespace NotchCore
