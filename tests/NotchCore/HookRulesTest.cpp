// The rules the hook helper shares with the app: the port, the depth limit, the reply shape
// and the owners of a listening port.
#include "NotchCore/AgentPort.h"
#include "NotchCore/HookReply.h"
#include "NotchCore/JsonDepth.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <string>

using namespace NotchCore;

namespace {

// Each stored text is parsed into both nlohmann::json and ordered_json, because agentPortFrom has
// to read them alike. Null alone gives the default port. Numbers and strings that are wholly
// numeric are cut to an integer, so 48003.9 becomes 48003, and true and false become 1 and 0.
// Other text, arrays and objects give 0, which agentPortUsable then refuses.
TEST(AgentPortTest, ReadsEveryStoredFormAlikeInBothJsonKinds)
{
    // Values outside the range of int are pinned to its ends rather than wrapped. 4294967296 is 2
    // to the power 32, so a plain narrowing to 32 bits would turn it into 0 instead of INT_MAX.
    const struct {
        const char* stored;
        int port;
    } cases[] = {
        {"null", kDefaultAgentPort},
        {"48003", 48003},
        {"\"48003\"", 48003},
        {"\" 48003\\n\"", 48003},
        {"48003.9", 48003},
        {"4.8e4", 48000},
        {"\"4.8e4\"", 48000},
        {"true", 1},
        {"false", 0},
        {"\"port\"", 0},
        {"\"\"", 0},
        {"[48003]", 0},
        {"{}", 0},
        {"-5", -5},
        {"1e20", INT_MAX},
        {"-1e20", INT_MIN},
        {"18446744073709551615", INT_MAX},
        {"4294967296", INT_MAX},
        {"\"48003x\"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(agentPortFrom(nlohmann::json::parse(c.stored)), c.port) << c.stored;
        EXPECT_EQ(agentPortFrom(nlohmann::ordered_json::parse(c.stored)), c.port) << c.stored;
    }
    // Reading and judging are separate steps: agentPortFrom hands on -5 or INT_MAX as they are, so
    // a caller must still ask agentPortUsable, which accepts 1 to 65535 with both ends included.
    EXPECT_FALSE(agentPortUsable(0));
    EXPECT_TRUE(agentPortUsable(1));
    EXPECT_TRUE(agentPortUsable(65535));
    EXPECT_FALSE(agentPortUsable(65536));
    EXPECT_FALSE(agentPortUsable(-1));
}

TEST(JsonDepthTest, RefusesNestingPastTheLimitOnly)
{
    // With square brackets the result is valid JSON that parseJson can take. With braces, "{{{}}}"
    // is not valid JSON and suits only jsonNestingWithin, which merely counts brackets.
    const auto nested = [](int depth, char open, char close) {
        return std::string(size_t(depth), open) + std::string(size_t(depth), close);
    };
    // The limit itself is allowed and one level more is not, for the bracket count and the parser
    // alike.
    EXPECT_TRUE(jsonNestingWithin(nested(kMaxJsonDepth, '[', ']')));
    EXPECT_FALSE(jsonNestingWithin(nested(kMaxJsonDepth + 1, '[', ']')));
    // Refusal comes back as a discarded value, not an exception, so callers that only ask
    // is_object() also see it as unusable.
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, '[', ']')).is_object());
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth + 1, '[', ']')).is_discarded());
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth, '[', ']')).is_array());
    // Brackets inside strings, escaped quotes among them, are text.
    const std::string quoted = "{\"a\":\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"}";
    // The real depth here is one. If the scan took the escaped quote for the end of the string, it
    // would count the 2000 braces after it as nesting.
    EXPECT_TRUE(jsonNestingWithin(quoted));
    EXPECT_TRUE(parseJson(quoted).is_object());
    EXPECT_TRUE(jsonNestingWithin(nested(3, '{', '}'), 3));
    // The second argument replaces the default limit. Object, array, object, array makes four open
    // levels, one over the three allowed.
    EXPECT_FALSE(jsonNestingWithin("{\"a\":[{\"b\":[1]}]}", 3));
    EXPECT_TRUE(parseJson("not json").is_discarded());
}

// The text is well formed and closes every brace, so depth is the only ground for refusing it.
TEST(JsonDepthTest, AVeryDeepFileIsRefusedQuickly)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":";
    deep += "1" + std::string(100000, '}');
    // The clock starts once the text is built, so only parsing is timed. steady_clock cannot jump
    // when the system time is changed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(parseJson(deep).is_discarded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A permission reply must have exactly the decision shape: an extra key, a behavior in other
// letter case or a missing hookEventName refuses it, though any string will do as the event name.
// Only deny may carry a message, which must be a string and may be empty. An event reply can be
// any JSON object within the size limit, and an unknown kind is refused even with "{}".
TEST(HookReplyTest, AcceptsOnlyTheDecisionShapeAndObjects)
{
    const std::string allow =
        R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})";
    const struct {
        const char* kind;
        std::string body;
        bool acceptable;
    } cases[] = {
        {"permission", allow, true},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"deny"},"hookEventName":"X"}})", true},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":""},"hookEventName":"X"}})",
         true},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":1},"hookEventName":"X"}})",
         false},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"allow","message":"m"},"hookEventName":"X"}})",
         false},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"Allow"},"hookEventName":"X"}})", false},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"allow"}}})", false},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":1}})", false},
        {"permission", R"({"hookSpecificOutput":{"decision":"allow","hookEventName":"X"}})", false},
        {"permission", R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"X","x":1}})", false},
        {"permission", R"({"decision":"approve"})", false},
        {"permission", "{}", false},
        {"permission", "", false},
        {"event", "{}", true},
        {"event", R"({"continue":true})", true},
        {"event", "[]", false},
        {"event", "\"text\"", false},
        {"event", R"({"a":")" + std::string(kMaxHookReplyBytes, 'x') + "\"}", false},
        {"other", "{}", false},
    };
    // The oversized event body is kMaxHookReplyBytes + 8 bytes long, counting the text around the
    // x's, so the failure message shows just the first 120 characters.
    for (const auto& c : cases)
        EXPECT_EQ(hookReplyAcceptable(c.kind, c.body), c.acceptable) << c.kind << " " << c.body.substr(0, 120);
}

// Ports and states in this table are hexadecimal while the uid is decimal. A row counts when its
// local port matches and its state is 0A, whatever address it is bound to.
TEST(HookReplyTest, FindsTheOwnersOfEveryListenerOnThePort)
{
    // 127.0.0.1:47821 (0xBACD) listening as 1000, 0.0.0.0:47821 listening as 1001, an
    // established connection to it as 1002 and another port as 1003.
    const std::string tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:BACD 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0\n"
        "   1: 00000000:BACD 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 2 1 0\n"
        "   2: 0100007F:BACD 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1002        0 3 1 0\n"
        "   3: 0100007F:BACE 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1003        0 4 1 0\n";
    // Row 2 has the same local port but state 01, so 1002 is left out. The owners come back in row
    // order.
    EXPECT_EQ(listenerUids(tcp, 47821), (std::vector<unsigned>{1000, 1001}));
    EXPECT_EQ(listenerUids(tcp, 47822), (std::vector<unsigned>{1003}));
    EXPECT_TRUE(listenerUids(tcp, 1).empty());
    // IPv6 rows have 32 address digits instead of 8, so the port cannot be looked for at the same
    // character position as in the table above.
    const std::string tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 00000000000000000000000000000000:BACD 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000    65534        0 5 1 0\n";
    EXPECT_EQ(listenerUids(tcp6, 47821), (std::vector<unsigned>{65534}));
    EXPECT_TRUE(listenerUids("", 47821).empty());
    EXPECT_TRUE(listenerUids("header only\n", 47821).empty());
}

} // namespace
