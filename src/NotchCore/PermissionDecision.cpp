/*
 * Translates a permission decision to and from its word and wraps it in the nested JSON reply of a
 * hook, where the verdict sits beside the event name.
 */
#include "NotchCore/PermissionDecision.h"

#include "NotchCore/JsonText.h"

#include <nlohmann/json.hpp>

namespace NotchCore {

std::string_view toString(PermissionDecision decision)
{
    return decision == PermissionDecision::allow ? "allow" : "deny";
}

std::optional<PermissionDecision> permissionDecisionFromString(std::string_view raw)
{
    // Matching is exact, so "Allow" gives nothing.
    if (raw == "allow")
        return PermissionDecision::allow;
    if (raw == "deny")
        return PermissionDecision::deny;
    return std::nullopt;
}

std::string claudeHookOutput(PermissionDecision decision, std::string_view eventName,
                             const std::optional<std::string>& message)
{
    nlohmann::json verdict = {{"behavior", std::string(toString(decision))}};
    // A message passed with allow is dropped.
    if (decision == PermissionDecision::deny)
        verdict["message"] = message.value_or("Denied from the notch");
    nlohmann::json reply = {
        {"hookSpecificOutput", {{"hookEventName", std::string(eventName)}, {"decision", std::move(verdict)}}}};
    Result<std::string> text = detail::writeCompactJson(reply);
    // A failed write comes back as an empty string, without an error.
    return text.ok() ? std::move(text).value() : std::string();
}

} // namespace NotchCore
