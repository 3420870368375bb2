/*
 * Pins down the string form of a permission decision and the exact JSON text sent back to a hook.
 * The reply is compared as a string first and then parsed, so both its bytes and its meaning are
 * held fixed.
 */
#include "NotchCore/PermissionDecision.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using NotchCore::claudeHookOutput;
using NotchCore::PermissionDecision;

TEST(PermissionDecision, RawValuesAreExact)
{
    EXPECT_EQ(NotchCore::toString(PermissionDecision::allow), "allow");
    EXPECT_EQ(NotchCore::toString(PermissionDecision::deny), "deny");
    EXPECT_EQ(NotchCore::permissionDecisionFromString("allow"), PermissionDecision::allow);
    EXPECT_EQ(NotchCore::permissionDecisionFromString("deny"), PermissionDecision::deny);
    // Matching is exact: other letter case, an empty string or a trailing space gives no decision,
    // never a guessed one.
    for (const char* raw : {"Allow", "DENY", "", "allow "})
        EXPECT_EQ(NotchCore::permissionDecisionFromString(raw), std::nullopt) << raw;
}

TEST(PermissionDecision, HookReplyBytes)
{
    struct Case {
        PermissionDecision decision;
        std::string eventName;
        // Absent and empty differ: a denial without a message gets the default text, while an
        // empty message is sent as it is.
        std::optional<std::string> message;
        std::string body;
    };
    // Keys stand in alphabetical order, slashes are written as \/ and a message given with an
    // allow is dropped.
    const Case cases[] = {
        {PermissionDecision::allow, "PermissionRequest", std::nullopt,
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"},
        {PermissionDecision::allow, "PermissionRequest", "ignored",
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"},
        {PermissionDecision::deny, "PermissionRequest", std::nullopt,
         R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Denied from the notch"},"hookEventName":"PermissionRequest"}})"},
        {PermissionDecision::deny, "PreToolUse", "",
         R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":""},"hookEventName":"PreToolUse"}})"},
        {PermissionDecision::deny, "a/b \"q\"", "no/way",
         R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"no\/way"},"hookEventName":"a\/b \"q\""}})"},
    };
    for (const Case& c : cases) {
        const std::string body = claudeHookOutput(c.decision, c.eventName, c.message);
        EXPECT_EQ(body, c.body);
        const auto parsed = nlohmann::json::parse(body);
        EXPECT_EQ(parsed.size(), 1u);
        // Parsing undoes the escapes, so the name with slash and quotes must return unchanged.
        EXPECT_EQ(parsed["hookSpecificOutput"]["hookEventName"], c.eventName);
    }
}

TEST(PermissionDecision, UnwritableEventNameGivesEmptyBody)
{
    // The byte 0xFF cannot occur in UTF-8, so no valid JSON string can hold it.
    EXPECT_EQ(claudeHookOutput(PermissionDecision::allow, "bad \xff name"), "");
}
