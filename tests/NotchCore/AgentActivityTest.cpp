#include "NotchCore/AgentActivity.h"

#include <gtest/gtest.h>

using namespace NotchCore;

namespace {

AgentEvent event(const char* name, const char* tool = nullptr)
{
    return AgentEvent(std::string("s1"), name, std::string("/work/proj"),
                      tool ? std::optional<std::string>(tool) : std::nullopt);
}

TEST(AgentActivity, PhaseTable)
{
    // Where a row expects a change, its current phase differs from the expected one. A tool name
    // like mcp__x__Read gives thinking on PreToolUse but leaves writing alone on PostToolUse.
    const struct {
        const char* name;
        const char* tool;
        AgentPhase current;
        AgentPhase expected;
    } cases[] = {
        {"UserPromptSubmit", "Read", AgentPhase::idle, AgentPhase::thinking},
        {"Notification", nullptr, AgentPhase::running, AgentPhase::waiting},
        {"PermissionRequest", "Bash", AgentPhase::running, AgentPhase::waiting},
        {"Stop", nullptr, AgentPhase::running, AgentPhase::done},
        {"SessionStart", nullptr, AgentPhase::running, AgentPhase::idle},
        {"PreToolUse", "Grep", AgentPhase::idle, AgentPhase::reading},
        {"PostToolUse", "WebSearch", AgentPhase::idle, AgentPhase::reading},
        {"PreToolUse", "NotebookEdit", AgentPhase::idle, AgentPhase::writing},
        {"PostToolUse", "BashOutput", AgentPhase::idle, AgentPhase::running},
        {"PreToolUse", "TaskGet", AgentPhase::running, AgentPhase::thinking},
        {"PreToolUse", "mcp__x__Read", AgentPhase::running, AgentPhase::thinking},
        {"PreToolUse", nullptr, AgentPhase::running, AgentPhase::thinking},
        {"PostToolUse", "mcp__x__Read", AgentPhase::writing, AgentPhase::writing},
        {"SessionEnd", "Bash", AgentPhase::reading, AgentPhase::reading},
        {"Custom", nullptr, AgentPhase::writing, AgentPhase::writing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextPhase(event(c.name, c.tool), c.current), c.expected) << c.name << " " << (c.tool ? c.tool : "-");
}

TEST(AgentActivity, TaskChanges)
{
    std::vector<AgentTodo> todos{{std::nullopt, "x", "pending"}, {std::nullopt, "y", "pending"}};
    // Created without an id, the entry gets one from its position: the list held two, so it
    // becomes "3".
    applyTaskChange({AgentEvent::TaskChange::Create{std::nullopt, "z"}}, todos);
    EXPECT_EQ(todos.back(), AgentTodo(std::string("3"), "z", "pending"));
    applyTaskChange({AgentEvent::TaskChange::Create{std::string("t9"), "w"}}, todos);
    EXPECT_EQ(todos.back().id, std::string("t9"));
    applyTaskChange({AgentEvent::TaskChange::Update{"3", std::nullopt, std::string("zz")}}, todos);
    EXPECT_EQ(todos[2].content, "zz");
    EXPECT_EQ(todos[2].status, "pending");
}

} // namespace
