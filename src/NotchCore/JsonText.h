#pragma once

#include "NotchCore/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace NotchCore::detail {

/// Compact UTF-8 text with no white space between tokens and every "/" written as
/// "\/" (the agent's side expects the escaped form). Fails on text that is not UTF-8.
Result<std::string> writeCompactJson(const nlohmann::json& json);

/// The member `name` of `object`; nullptr when there is none or `object` is no object.
const nlohmann::json* member(const nlohmann::json& object, const char* name);
/// The member `name` of `object` when it is a string.
std::optional<std::string> stringMember(const nlohmann::json& object, const char* name);

} // namespace NotchCore::detail
