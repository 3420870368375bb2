#include "NotchCore/AgentEvent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using NotchCore::AgentEvent;
using NotchCore::AgentTodo;
using NotchCore::JSONValue;
using Todos = std::vector<AgentTodo>;

namespace {

// Records a non-fatal failure when decoding fails and hands back a default event, so the caller's
// remaining checks still run. The error is read only when the result is not ok.
AgentEvent decoded(std::string_view body)
{
    auto result = AgentEvent::decode(body);
    EXPECT_TRUE(result.ok()) << body << ": " << (result.ok() ? "" : result.error().message);
    return result.ok() ? result.value() : AgentEvent();
}

} // namespace

TEST(AgentEvent, DecodesEveryField)
{
    const AgentEvent event = decoded(R"({"session_id":"s1","hook_event_name":"PreToolUse","cwd":"/w",
        "tool_name":"Bash","tool_input":{"command":"ls"},"message":"m","prompt":"p","agent":"a",
        "title":"t","tool_response":[1],"host":"kitty","extra":{"ignored":true}})");
    EXPECT_EQ(event.session_id, "s1");
    EXPECT_EQ(event.hook_event_name, "PreToolUse");
    EXPECT_EQ(event.cwd, "/w");
    EXPECT_EQ(event.tool_name, "Bash");
    EXPECT_EQ(*event.tool_input->member("command")->string(), "ls");
    EXPECT_EQ(event.message, "m");
    EXPECT_EQ(event.prompt, "p");
    EXPECT_EQ(event.agent, "a");
    EXPECT_EQ(event.title, "t");
    EXPECT_EQ(event.tool_response->array()->size(), 1u);
    EXPECT_EQ(event.host, "kitty");

    auto json = event.toJson();
    ASSERT_TRUE(json.ok());
    // Keys the event has no field for are dropped on decoding, so they don't come back in the
    // JSON; the known fields survive the round trip unchanged.
    EXPECT_FALSE(json.value().contains("extra"));
    EXPECT_EQ(AgentEvent::fromJson(json.value()).value(), event);
}

TEST(AgentEvent, MinimalEventAndNullsLeaveFieldsAbsent)
{
    // An explicit null counts as an absent field, so this equals an event built from the name
    // alone, and absent fields are left out of the JSON rather than written as null.
    const AgentEvent event = decoded(R"({"hook_event_name":"Stop","session_id":null,"tool_input":null})");
    EXPECT_EQ(event, AgentEvent(std::nullopt, "Stop"));
    EXPECT_FALSE(event.tool_input.has_value());
    EXPECT_EQ(event.toolSummary(), "Stop");
    EXPECT_EQ(event.projectName(), "Agent");
    EXPECT_EQ(event.displayAgent(), "AI agent");
    EXPECT_EQ(event.toJson().value(), nlohmann::json::parse(R"({"hook_event_name":"Stop"})"));
}

TEST(AgentEvent, MalformedBodiesFailWithAMessage)
{
    // The rows cover text that is not JSON, a root that is not an object, a missing or non-string
    // event name, optional text fields of the wrong type, and text after the closing brace.
    for (const char* body : {
             "",
             "not json",
             "[]",
             "\"Stop\"",
             "null",
             R"({"session_id":"a"})",
             R"({"hook_event_name":null})",
             R"({"hook_event_name":3})",
             R"({"hook_event_name":"Stop","session_id":7})",
             R"({"hook_event_name":"Stop","cwd":true})",
             R"({"hook_event_name":"Stop","host":{}})",
             R"({"hook_event_name":"Stop","message":["x"]})",
             R"({"hook_event_name":"Stop"} trailing)",
         }) {
        auto result = AgentEvent::decode(std::string_view(body));
        ASSERT_FALSE(result.ok()) << body;
        EXPECT_FALSE(result.error().message.empty()) << body;
    }
}

TEST(AgentEvent, DecodesAnswersAsDecodeWould)
{
    // The rows strip the outermost bracket pair, and the event object adds a level back. So 512
    // brackets become 511 arrays inside one object, 512 levels, which is accepted, while 513 gives
    // 513 levels and is refused.
    const std::string deep = std::string(512, '[') + std::string(512, ']');
    const std::string tooDeep = std::string(513, '[') + std::string(513, ']');
    // Type checks apply to the event's own top-level fields: a numeric session_id inside extra
    // does no harm, and a hook_event_name inside tool_input does not stand in for a missing one.
    // tool_input and tool_response may hold JSON of other kinds than objects, such as 7.
    const struct {
        std::string body;
        bool decodes;
    } cases[] = {
        {R"({"hook_event_name":"Stop"})", true},
        {R"({"hook_event_name":"Stop","session_id":null,"cwd":"/w","tool_input":7,"tool_response":[{"a":[]}]})", true},
        {R"({"hook_event_name":"Stop","extra":{"session_id":3},"more":[1,{"cwd":false}]})", true},
        {R"({"tool_input":{"hook_event_name":"Stop"}})", false},
        {R"({"hook_event_name":"Stop","tool_input":)" + deep.substr(1, deep.size() - 2) + "}", true},
        {R"({"hook_event_name":"Stop","tool_input":)" + tooDeep.substr(1, tooDeep.size() - 2) + "}", false},
        // A repeated key counts with its last value.
        {R"({"hook_event_name":3,"hook_event_name":"Stop"})", true},
        {R"({"hook_event_name":"Stop","cwd":1,"cwd":"/w"})", true},
        {R"({"hook_event_name":"Stop","cwd":"/w","cwd":1})", false},
        {R"({"hook_event_name":"Stop","host":"a","host":null})", true},
        {R"({"hook_event_name":"Stop","title":{"x":"y"}})", false},
        {R"({"hook_event_name":"Stop","agent":1.5e400})", false},
        {"{\"hook_event_name\":\"St\xffop\"}", false},
        {R"({"hook_event_name":"Stop"} /* note */)", false},
        {R"({"hook_event_name":"Stop"}   )", true},
        {"", false},
        {"[]", false},
        {"\"Stop\"", false},
        {"null", false},
        {R"({"hook_event_name":"Stop")", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentEvent::decode(c.body).ok(), c.decodes) << c.body;
        EXPECT_EQ(AgentEvent::decodes(c.body), c.decodes) << c.body;
    }
}

TEST(AgentEvent, NamesOfAgentAndProject)
{
    struct Case {
        std::optional<std::string> cwd;
        std::optional<std::string> agent;
        std::string project;
        std::string display;
    };
    // The project is the last path component with trailing slashes ignored, and "/" stays "/". An
    // empty or absent cwd falls back to the agent text exactly as given, even when that is empty.
    // The display name is trimmed, Unicode spaces included, and a blank one becomes "AI agent".
    const Case cases[] = {
        {"/Users/me/site/", std::nullopt, "site", "AI agent"},
        {"/Users/me/site///", " \n", "site", "AI agent"},
        {"/", "bot", "/", "bot"},
        {"relative", std::nullopt, "relative", "AI agent"},
        {"", "mybot", "mybot", "mybot"},
        {std::nullopt, "", "", "AI agent"},
        {std::nullopt, "\u00a0 Codex\t\u3000", "\u00a0 Codex\t\u3000", "Codex"},
    };
    for (const Case& c : cases) {
        // The constructor takes its arguments by position; the four empty ones skip the fields
        // between cwd and agent.
        const AgentEvent event(std::nullopt, "Stop", c.cwd, {}, {}, {}, {}, c.agent);
        EXPECT_EQ(event.projectName(), c.project) << c.cwd.value_or("-");
        EXPECT_EQ(event.displayAgent(), c.display) << c.agent.value_or("-");
    }
}

TEST(AgentEvent, ToolSummary)
{
    struct Case {
        const char* body;
        std::string summary;
    };
    // With a tool name, the summary adds the first usable string from the input: a command of 3 is
    // passed over for file_path, and command wins over a description written before it. Without
    // such a string the tool name stands alone, even if there is a message. Without a tool,
    // message goes before prompt.
    const Case cases[] = {
        {R"({"hook_event_name":"PreToolUse","tool_name":"Edit","tool_input":{"command":3,"file_path":"/p/a.txt"}})",
         "Edit: /p/a.txt"},
        {R"({"hook_event_name":"PreToolUse","tool_name":"Bash","tool_input":{"description":"d","command":"ls"}})",
         "Bash: ls"},
        {R"({"hook_event_name":"PreToolUse","tool_name":"Grep","tool_input":{"pattern":"x","other":"y"}})", "Grep: x"},
        {R"({"hook_event_name":"PreToolUse","tool_name":"Edit","tool_input":{}})", "Edit"},
        {R"({"hook_event_name":"PreToolUse","tool_name":"Edit","tool_input":"a string"})", "Edit"},
        {R"({"hook_event_name":"PreToolUse","tool_name":"Edit","tool_input":{"other":"x"}})", "Edit"},
        {R"({"hook_event_name":"PreToolUse","tool_name":"Edit","message":"m"})", "Edit"},
        {R"({"hook_event_name":"UserPromptSubmit","prompt":"hello"})", "hello"},
        {R"({"hook_event_name":"Notification","message":"m","prompt":"hello"})", "m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.body).toolSummary(), c.summary) << c.body;
}

TEST(AgentEvent, Todos)
{
    struct Case {
        const char* tool;
        const char* input;
        std::optional<Todos> todos;
    };
    const Case cases[] = {
        {"TodoWrite", R"({"todos":[{"content":"A"},{"step":"B","status":"done"},{"status":"x"},3,{}]})",
         Todos{{std::nullopt, "A", "pending"}, {std::nullopt, "B", "done"}}},
        {"TodoWrite", R"({"todos":[{"content":5,"step":"S","status":7}]})", Todos{{std::nullopt, "S", "pending"}}},
        {"TodoWrite", R"({"todos":[]})", Todos{}},
        {"TodoWrite", R"({"todos":[3]})", Todos{}},
        {"TodoWrite", R"({"items":[{"content":"A"}]})", std::nullopt},
        {"TodoWrite", R"({"todos":"no"})", std::nullopt},
        {"TodoWrite", "{}", std::nullopt},
        {"TodoWrite", nullptr, std::nullopt},
        {"functions.update_plan", R"({"items":[{"content":"A"}]})", Todos{{std::nullopt, "A", "pending"}}},
        {"update_plan", R"({"items":"no","todos":[{"content":"A"}]})", Todos{{std::nullopt, "A", "pending"}}},
        {"mcp__x__TodoWrite", R"({"todos":[{"content":"A","status":"in_progress"}]})",
         Todos{{std::nullopt, "A", "in_progress"}}},
        {"update_plan", R"([{"content":"A"}])", std::nullopt},
        {"update_plan", nullptr, std::nullopt},
        {"todowrite", R"({"todos":[{"content":"A"}]})", std::nullopt},
        {"Edit", R"({"todos":[{"content":"A"}]})", std::nullopt},
    };
    for (const Case& c : cases) {
        AgentEvent event(std::nullopt, "PostToolUse", {}, c.tool);
        // A null input leaves tool_input unset, which is a different case from the empty object
        // "{}".
        if (c.input)
            event.tool_input = JSONValue::parse(c.input).value();
        EXPECT_EQ(event.todos(), c.todos) << c.tool << " " << (c.input ? c.input : "-");
    }
    EXPECT_EQ(AgentEvent(std::nullopt, "PostToolUse").todos(), std::nullopt);
}

TEST(AgentEvent, TaskChange)
{
    using Change = AgentEvent::TaskChange;
    struct Case {
        const char* tool;
        const char* input;
        const char* response;
        std::optional<Change> change;
    };
    // For a create, the id comes from the response and may be missing, but the text must come from
    // the input: subject, or else description. An id of true is skipped in favour of the outer
    // one. For an update the id is required, with taskId ahead of id, and numbers become text, so
    // 2.5 gives "2.5". A status of 1 counts as absent.
    const Case cases[] = {
        {"TaskCreate", R"({"subject":"Write docs"})", R"({"task":{"id":7}})",
         Change{Change::Create{"7", "Write docs"}}},
        {"TaskCreate", R"({"subject":"S"})", R"({"task":{"id":true},"id":"outer"})",
         Change{Change::Create{"outer", "S"}}},
        {"TaskCreate", R"({"subject":"S"})", R"({"taskId":"t-1"})", Change{Change::Create{"t-1", "S"}}},
        {"TaskCreate", R"({"subject":"S"})", R"({"task":"x"})", Change{Change::Create{std::nullopt, "S"}}},
        {"TaskCreate", R"({"subject":"S"})", nullptr, Change{Change::Create{std::nullopt, "S"}}},
        {"TaskCreate", R"({"subject":5,"description":"D"})", nullptr, Change{Change::Create{std::nullopt, "D"}}},
        {"TaskCreate", R"({"subject":5})", nullptr, std::nullopt},
        {"TaskCreate", "{}", R"({"id":1})", std::nullopt},
        {"TaskUpdate", R"({"id":3,"status":"completed"})", nullptr,
         Change{Change::Update{"3", "completed", std::nullopt}}},
        {"TaskUpdate", R"({"taskId":"a","id":"b","subject":"S","status":1})", nullptr,
         Change{Change::Update{"a", std::nullopt, "S"}}},
        {"TaskUpdate", R"({"taskId":2.5})", nullptr, Change{Change::Update{"2.5", std::nullopt, std::nullopt}}},
        {"TaskUpdate", R"({"status":"completed"})", nullptr, std::nullopt},
        {"TaskUpdate", R"("3")", nullptr, std::nullopt},
        {"TaskDelete", R"({"id":3})", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each row has an input, so it is parsed without a check; the response may be null and is
        // then left unset.
        AgentEvent event(std::nullopt, "PostToolUse", {}, c.tool, JSONValue::parse(c.input).value());
        if (c.response)
            event.tool_response = JSONValue::parse(c.response).value();
        EXPECT_EQ(event.taskChange(), c.change) << c.tool << " " << c.input;
    }
    EXPECT_EQ(AgentEvent(std::nullopt, "PostToolUse").taskChange(), std::nullopt);
}
