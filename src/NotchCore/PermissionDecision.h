#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// The user's answer to an agent's permission prompt.
enum class PermissionDecision { allow, deny };

/// The raw value: "allow" or "deny".
std::string_view toString(PermissionDecision decision);

/// Accepts exactly "allow" and "deny" (case matters).
std::optional<PermissionDecision> permissionDecisionFromString(std::string_view raw);

/// The hook reply body that answers a held permission prompt: compact UTF-8 JSON
/// {"hookSpecificOutput":{"hookEventName":…,"decision":{"behavior":…}}}. A denial
/// carries "message" (`message`, or "Denied from the notch" when absent); an
/// approval never does. Every "/" is written escaped. Empty on failure; never throws.
std::string claudeHookOutput(PermissionDecision decision, std::string_view eventName,
                             const std::optional<std::string>& message = std::nullopt);

} // namespace NotchCore
