#pragma once

#include "NotchCore/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace NotchCore::detail {

/// Compact UTF-8 text with no white space between tokens and every "/" written as
/// "\/" (the agent's side expects the escaped form). Fails on text that is not UTF-8.
Result<std::string> writeCompactJson(const nlohmann::json& json);

} // namespace NotchCore::detail
