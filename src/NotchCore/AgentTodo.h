#pragma once

#include "NotchCore/Hashing.h"

#include <optional>
#include <string>

namespace NotchCore {

/// One step of an agent's to-do list.
struct AgentTodo {
    AgentTodo() = default;
    AgentTodo(std::optional<std::string> id, std::string content, std::string status)
        : id(std::move(id)), content(std::move(content)), status(std::move(status))
    {
    }

    /// Absent for steps read from a planning tool's list.
    std::optional<std::string> id;
    std::string content;
    /// As the agent reports it ("pending", "in_progress", "completed", or anything else).
    std::string status;

    friend bool operator==(const AgentTodo&, const AgentTodo&) = default;
};

} // namespace NotchCore

template <> struct std::hash<NotchCore::AgentTodo> {
    std::size_t operator()(const NotchCore::AgentTodo& todo) const
    {
        std::size_t seed = todo.id ? std::hash<std::string>{}(*todo.id) : 0x5a5a;
        NotchCore::detail::hashCombine(seed, std::hash<std::string>{}(todo.content));
        NotchCore::detail::hashCombine(seed, std::hash<std::string>{}(todo.status));
        return seed;
    }
};
