/*
 * Turns decoded hook events into the state kept for an agent session. nextPhase works out a phase
 * from the event and tool names without storing anything, while applyTaskChange edits the caller's
 * list in place with a change of the kind AgentEvent::taskChange returns. Neither reports an
 * error: input they do not recognise leaves the phase or the list as it was.
 */
#include "NotchCore/AgentActivity.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace NotchCore {

AgentPhase nextPhase(const AgentEvent& event, AgentPhase current)
{
    const std::string& name = event.hook_event_name;
    if (name == "UserPromptSubmit")
        return AgentPhase::thinking;
    if (name == "Notification" || name == "PermissionRequest")
        return AgentPhase::waiting;
    if (name == "Stop")
        return AgentPhase::done;
    if (name == "SessionStart")
        return AgentPhase::idle;
    if (name != "PreToolUse" && name != "PostToolUse")
        return current;

    // Names match exactly, case included, so "bash" belongs to no family.
    static const std::vector<std::pair<std::vector<std::string_view>, AgentPhase>> kTools = {
        {{"Read", "Grep", "Glob", "LS", "WebFetch", "WebSearch"}, AgentPhase::reading},
        {{"Edit", "Write", "MultiEdit", "NotebookEdit"}, AgentPhase::writing},
        {{"Bash", "BashOutput"}, AgentPhase::running},
        {{"TodoWrite", "Task", "Agent", "TaskCreate", "TaskUpdate", "TaskList", "TaskGet"}, AgentPhase::thinking},
    };
    // A missing tool name becomes empty text, which matches no family and takes the fallback at
    // the end.
    const std::string tool = event.tool_name.value_or(std::string());
    for (const auto& [names, result] : kTools) {
        if (std::find(names.begin(), names.end(), tool) != names.end())
            return result;
    }
    return name == "PostToolUse" ? current : AgentPhase::thinking;
}

void applyTaskChange(const AgentEvent::TaskChange& change, std::vector<AgentTodo>& todos)
{
    if (const auto* create = change.create()) {
        // With two tasks listed, a create without an id becomes "3".
        const std::string id = create->id ? *create->id : std::to_string(todos.size() + 1);
        todos.emplace_back(id, create->subject, "pending");
        return;
    }
    const auto* update = change.update();
    if (!update)
        return;
    // Entries that carry no id are never matched.
    const auto found = std::find_if(todos.begin(), todos.end(),
                                    [&](const AgentTodo& todo) { return todo.id && *todo.id == update->id; });
    if (found == todos.end())
        return;
    if (update->status) {
        if (*update->status == "deleted") {
            // Erasing invalidates the iterator, so it must not be used afterwards.
            todos.erase(found);
            return;
        }
        found->status = *update->status;
    }
    if (update->subject)
        found->content = *update->subject;
}

} // namespace NotchCore
