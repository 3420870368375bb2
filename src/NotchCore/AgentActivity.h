#pragma once

#include "NotchCore/AgentEvent.h"
#include "NotchCore/AgentTodo.h"

#include <vector>

namespace NotchCore {

/// What a coding agent is doing, as shown by the agents page and the closed band.
enum class AgentPhase { thinking, reading, writing, running, waiting, done, idle };

/// The phase a session moves to on `event`: set by the event's kind, and for tool events
/// by the tool's family (an unknown tool counts as thinking before it runs and keeps the
/// phase after it); events of other kinds keep `current`.
AgentPhase nextPhase(const AgentEvent& event, AgentPhase current);

/// Applies a task tool's change to a session's list: a created task goes last (numbered by
/// its place when it names no id); an update finds its task by id and sets its status and
/// subject, "deleted" removing it; an update for an unknown id changes nothing.
void applyTaskChange(const AgentEvent::TaskChange& change, std::vector<AgentTodo>& todos);

} // namespace NotchCore
