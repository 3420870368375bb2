/*
 * Converts agent hook events between JSON and AgentEvent, and derives display text, to-do lists
 * and task changes from them. decode() parses a body and passes the object to fromJson(), which
 * fills the members and stops at the first one of a wrong type. decodes() reaches the same verdict
 * by streaming the body through EventShape, so the text members read in fromJson() and those
 * listed in kTextMembers have to stay in step. The derived accessors keep no state: they look at
 * the tool name first, then search tool_input, and for created tasks tool_response, for the keys
 * they know.
 */
#include "NotchCore/AgentEvent.h"
#include "NotchCore/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace NotchCore {

namespace {

using Json = nlohmann::json;

// Reads an optional string member: missing or null leaves it absent, another type fails.
bool readText(const Json& json, const char* key, std::optional<std::string>& out, std::string& error)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return true;
    if (!it->is_string()) {
        // The error text is set only on failure; fromJson() returns it as it stands.
        error = std::string("Cannot decode the agent event because \"") + key + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Follows the same rule as readText for missing and null members, but takes whatever JSON type
// JSONValue can hold and passes on its message when the conversion fails.
bool readValue(const Json& json, const char* key, std::optional<JSONValue>& out, std::string& error)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return true;
    Result<JSONValue> value = JSONValue::fromJson(*it);
    if (!value.ok()) {
        error = std::string("Cannot decode the agent event because \"") + key
            + "\" is unreadable: " + value.error().message;
        return false;
    }
    out = std::move(value).value();
    return true;
}

// True only for a present, non-empty object, so callers may dereference the optional after it
// without a further check.
bool hasMembers(const std::optional<JSONValue>& value)
{
    return value && value->object() && !value->object()->empty();
}

// Gives null both when the key is missing and when its value is not text, which lets callers fall
// through to another key.
const std::string* textUnder(const JSONValue& value, std::string_view key)
{
    const JSONValue* found = value.member(key);
    return found ? found->string() : nullptr;
}

std::optional<std::string> optionalText(const std::string* text)
{
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Accepts a null value so that the result of another member lookup can be passed straight in.
std::optional<std::string> idUnder(const JSONValue* value, std::string_view key)
{
    const JSONValue* found = value ? value->member(key) : nullptr;
    return found ? found->idString() : std::nullopt;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Length of the white space or line break that starts `text`, 0 when none does.
std::size_t leadingSpace(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto c = static_cast<unsigned char>(text[0]);
    // The range 0x09 to 0x0d covers tab, line feed, vertical tab, form feed and carriage return.
    if (c == ' ' || (c >= 0x09 && c <= 0x0d))
        return 1;
    // Other ASCII bytes cannot start a multi-byte character, so the table is searched only for
    // bytes from 0x80 up.
    if (c < 0x80)
        return 0;
    // Compared as UTF-8 bytes, so the length returned varies: U+00A0 gives 2 and U+2003 gives 3.
    static constexpr std::array<std::string_view, 18> kUnicodeSpaces = {
        "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
        "\u2006", "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f",
    };
    for (std::string_view space : kUnicodeSpaces)
        if (text.starts_with(space))
            return space.size();
    return text.starts_with("\u3000") ? 3 : 0;
}

std::size_t trailingSpace(std::string_view text)
{
    if (text.empty())
        return 0;
    // A UTF-8 space is at most 3 bytes long; test each possible start.
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        std::string_view tail = text.substr(text.size() - length);
        // The match must fill the whole tail. For "a b" the tail " b" starts with a space of
        // length 1, not 2, so nothing is cut.
        if (leadingSpace(tail) == length)
            return length;
    }
    return 0;
}

std::string trimmed(std::string_view text)
{
    // Each pass removes one space character. Text made only of spaces ends up empty here, and both
    // helpers return 0 for empty text, which ends the loops.
    while (std::size_t n = leadingSpace(text))
        text.remove_prefix(n);
    while (std::size_t n = trailingSpace(text))
        text.remove_suffix(n);
    return std::string(text);
}

// The members that decode() reads as text, hook_event_name first.
constexpr std::array<std::string_view, 9> kTextMembers = {
    "hook_event_name", "session_id", "cwd", "tool_name", "message", "prompt", "agent", "title", "host",
};

// Follows the parser through a body and keeps what the last value of each text member of
// the outer object was (a repeated key keeps its last value, as in the parsed object).
class EventShape final : public nlohmann::json_sax<Json> {
public:
    bool decodes() const
    {
        // Index 0 is hook_event_name, the one member that must be present as text. The others may
        // also be absent or null, as readText allows.
        if (!m_object || m_last[0] != Last::text)
            return false;
        return std::all_of(m_last.begin() + 1, m_last.end(), [](Last last) { return last != Last::other; });
    }

    bool null() override { return scalar(Last::null); }
    bool boolean(bool) override { return scalar(Last::other); }
    bool number_integer(number_integer_t) override { return scalar(Last::other); }
    bool number_unsigned(number_unsigned_t) override { return scalar(Last::other); }
    bool number_float(number_float_t, const string_t&) override { return scalar(Last::other); }
    bool string(string_t&) override { return scalar(Last::text); }
    bool binary(binary_t&) override { return scalar(Last::other); }
    bool start_object(std::size_t) override
    {
        // Depth 0 means this is the event object itself. A deeper object is recorded as a wrong
        // type for a text member, and that has to happen before the depth grows, because scalar()
        // records only at depth 1.
        if (m_depth == 0)
            m_object = true;
        else
            scalar(Last::other);
        ++m_depth;
        return true;
    }
    bool end_object() override { return --m_depth, true; }
    bool start_array(std::size_t) override
    {
        // An array as the whole body can never be an event; returning false stops the parser
        // early.
        if (m_depth == 0)
            return false;
        scalar(Last::other);
        ++m_depth;
        return true;
    }
    bool end_array() override { return --m_depth, true; }
    bool key(string_t& name) override
    {
        // Keys of nested objects are passed over, so {"tool_input": {"cwd": 5}} does not count
        // against the event's own cwd.
        if (m_depth == 1) {
            const auto* found = std::find(kTextMembers.begin(), kTextMembers.end(), name);
            // Keys that are not followed, tool_input among them, get -1, and scalar() then ignores
            // their values.
            m_member = found == kTextMembers.end() ? -1 : int(found - kTextMembers.begin());
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // absent comes first so that the value-initialised m_last starts with every member absent.
    enum class Last { absent, text, null, other };

    // A value that is not inside a member's array or object.
    bool scalar(Last kind)
    {
        // A bare value as the whole body is refused, as fromJson() refuses anything but an object.
        if (m_depth == 0)
            return false;
        if (m_depth == 1 && m_member >= 0)
            m_last[std::size_t(m_member)] = kind;
        return true;
    }

    // Number of arrays and objects currently open; 1 means directly inside the event object.
    int m_depth = 0;
    bool m_object = false;
    // Index into kTextMembers of the latest key at depth 1, or -1.
    int m_member = -1;
    std::array<Last, kTextMembers.size()> m_last{};
};

// Builds the steps in list order, without ids. Elements that are not objects, are empty, or have
// no text under "content" or "step" are skipped rather than failing the list.
std::optional<std::vector<AgentTodo>> todosFrom(const JSONValue::Array& list)
{
    std::vector<AgentTodo> steps;
    for (const JSONValue& element : list) {
        const JSONValue::Object* members = element.object();
        if (!members || members->empty())
            continue;
        const std::string* content = textUnder(element, "content");
        if (!content)
            content = textUnder(element, "step");
        if (!content)
            continue;
        const std::string* status = textUnder(element, "status");
        steps.emplace_back(std::nullopt, *content, status ? *status : std::string("pending"));
    }
    return steps;
}

} // namespace

// The parameters share the members' names; inside each initialiser's parentheses the name means
// the parameter, which is moved from.
AgentEvent::AgentEvent(std::optional<std::string> session_id, std::string hook_event_name,
                       std::optional<std::string> cwd, std::optional<std::string> tool_name,
                       std::optional<JSONValue> tool_input, std::optional<std::string> message,
                       std::optional<std::string> prompt, std::optional<std::string> agent,
                       std::optional<std::string> title)
    : session_id(std::move(session_id)), hook_event_name(std::move(hook_event_name)), cwd(std::move(cwd)),
      tool_name(std::move(tool_name)), tool_input(std::move(tool_input)), message(std::move(message)),
      prompt(std::move(prompt)), agent(std::move(agent)), title(std::move(title))
{
}

Result<AgentEvent> AgentEvent::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return Error{"Cannot decode the agent event because it is not a JSON object"};
    auto name = json.find("hook_event_name");
    if (name == json.end() || !name->is_string())
        return Error{"Cannot decode the agent event because \"hook_event_name\" is missing or not a string"};

    AgentEvent event;
    event.hook_event_name = name->get<std::string>();
    std::string error;
    // The chain stops at the first failure, so the error names the first bad member in this order.
    // A text member added here also needs an entry in kTextMembers, or decodes() would accept a
    // wrong type that this refuses.
    const bool ok = readText(json, "session_id", event.session_id, error) && readText(json, "cwd", event.cwd, error)
        && readText(json, "tool_name", event.tool_name, error) && readValue(json, "tool_input", event.tool_input, error)
        && readText(json, "message", event.message, error) && readText(json, "prompt", event.prompt, error)
        && readText(json, "agent", event.agent, error) && readText(json, "title", event.title, error)
        && readValue(json, "tool_response", event.tool_response, error) && readText(json, "host", event.host, error);
    if (!ok)
        return Error{error};
    return event;
}

Result<AgentEvent> AgentEvent::decode(std::string_view body)
{
    Json json = parseJson(body);
    // A failed parse arrives as a discarded value, not as an exception.
    if (json.is_discarded())
        return Error{"Cannot decode the agent event because the body is not valid JSON"};
    return fromJson(json);
}

bool AgentEvent::decodes(std::string_view body)
{
    // As decode(): the nesting first, then the same parser; tool_input and tool_response
    // take any value.
    if (!jsonNestingWithin(body))
        return false;
    EventShape shape;
    // The shape is asked only after the whole body has parsed, since a later duplicate can change
    // the verdict: {"hook_event_name": "Stop", "hook_event_name": 1} ends as a wrong type.
    return Json::sax_parse(body, &shape) && shape.decodes();
}

Result<nlohmann::json> AgentEvent::toJson() const
{
    Json out = Json::object();
    auto putText = [&out](const char* key, const std::optional<std::string>& value) {
        if (value)
            out[key] = *value;
    };
    putText("session_id", session_id);
    // Written even when empty, because fromJson() requires the key.
    out["hook_event_name"] = hook_event_name;
    putText("cwd", cwd);
    putText("tool_name", tool_name);
    putText("message", message);
    putText("prompt", prompt);
    putText("agent", agent);
    putText("title", title);
    putText("host", host);
    // The pairs hold pointers to the optionals, so *value tests for presence and neither JSON
    // value is copied just to loop. One value that cannot be encoded fails the whole event.
    for (auto [key, value] : {std::pair{"tool_input", &tool_input}, std::pair{"tool_response", &tool_response}}) {
        if (!*value)
            continue;
        Result<Json> encoded = (*value)->toJson();
        if (!encoded.ok())
            return encoded.error();
        out[key] = std::move(encoded).value();
    }
    return out;
}

std::string AgentEvent::displayAgent() const
{
    std::string name = agent ? trimmed(*agent) : std::string();
    return name.empty() ? std::string("AI agent") : name;
}

// An empty cwd counts as absent. "/home/me/app//" gives "app", and a path without a slash is
// returned whole.
std::string AgentEvent::projectName() const
{
    if (cwd && !cwd->empty()) {
        std::string_view path = *cwd;
        while (!path.empty() && path.back() == '/')
            path.remove_suffix(1);
        // Only slashes were there, so the directory is the root.
        if (path.empty())
            return "/";
        const std::size_t slash = path.rfind('/');
        return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    }
    if (agent)
        return *agent;
    return "Agent";
}

std::string AgentEvent::toolSummary() const
{
    // Without a tool the message wins, then the prompt, then the event's own name.
    if (!tool_name) {
        if (message)
            return *message;
        if (prompt)
            return *prompt;
        return hook_event_name;
    }
    if (hasMembers(tool_input)) {
        // The order decides when several keys hold text: a Bash call with both "description" and
        // "command" shows the command. A key whose value is not text is passed over.
        for (const char* key : {"command", "file_path", "path", "url", "pattern", "description"}) {
            if (const std::string* text = textUnder(*tool_input, key))
                return *tool_name + ": " + *text;
        }
    }
    return *tool_name;
}

std::optional<std::vector<AgentTodo>> AgentEvent::todos() const
{
    if (!tool_name)
        return std::nullopt;
    if (*tool_name == "TodoWrite") {
        if (!hasMembers(tool_input))
            return std::nullopt;
        const JSONValue* list = tool_input->member("todos");
        if (!list || !list->array())
            return std::nullopt;
        return todosFrom(*list->array());
    }
    if (endsWith(*tool_name, "update_plan") || endsWith(*tool_name, "TodoWrite")) {
        if (!tool_input)
            return std::nullopt;
        for (const char* key : {"items", "todos"}) {
            const JSONValue* list = tool_input->member(key);
            if (list && list->array())
                return todosFrom(*list->array());
        }
    }
    return std::nullopt;
}

std::optional<AgentEvent::TaskChange> AgentEvent::taskChange() const
{
    if (!tool_name || !hasMembers(tool_input))
        return std::nullopt;
    if (*tool_name == "TaskCreate") {
        const std::string* subject = textUnder(*tool_input, "subject");
        if (!subject)
            subject = textUnder(*tool_input, "description");
        if (!subject)
            return std::nullopt;
        // The id is looked for in the tool's response: first inside "task", then at the top level.
        // Before the tool has answered it stays absent, and applyTaskChange then numbers the task
        // by its place.
        std::optional<std::string> id;
        if (tool_response) {
            id = idUnder(tool_response->member("task"), "id");
            if (!id)
                id = idUnder(&*tool_response, "id");
            if (!id)
                id = idUnder(&*tool_response, "taskId");
        }
        return TaskChange{TaskChange::Create{std::move(id), *subject}};
    }
    if (*tool_name == "TaskUpdate") {
        std::optional<std::string> id = idUnder(&*tool_input, "taskId");
        if (!id)
            id = idUnder(&*tool_input, "id");
        // Without an id there is no telling which task is meant, so the call yields no change.
        if (!id)
            return std::nullopt;
        // A status or subject that is missing or not text stays absent, which applyTaskChange
        // takes as leaving that field alone.
        return TaskChange{TaskChange::Update{std::move(*id), optionalText(textUnder(*tool_input, "status")),
                                             optionalText(textUnder(*tool_input, "subject"))}};
    }
    return std::nullopt;
}

} // namespace NotchCore
