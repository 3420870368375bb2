#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// The loopback port of the agent hook server when nothing is stored.
constexpr int kDefaultAgentPort = 47821;

/// A text that reads as a whole number, blanks around it allowed ("48003", " 4.8e4 ").
std::optional<double> numberFromPortText(std::string_view text);

/// The stored "agentPort" as the app and the hook helper both read it: nothing stored (null)
/// gives the default; a number is truncated towards zero; a text that reads as a number
/// counts as that number; true and false are 1 and 0; anything else is 0. Numbers beyond
/// the range of int are clamped. The server listens, and the helper connects, only when the
/// result is a usable port (agentPortUsable()).
template <class Json> int agentPortFrom(const Json& value)
{
    std::optional<double> number;
    if (value.is_null())
        return kDefaultAgentPort;
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto whole = value.template get<long long>();
        if (whole > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (whole < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(whole);
    }
    if (value.is_number_unsigned()) {
        const auto whole = value.template get<unsigned long long>();
        return whole > static_cast<unsigned long long>(std::numeric_limits<int>::max())
            ? std::numeric_limits<int>::max()
            : static_cast<int>(whole);
    }
    if (value.is_number())
        number = value.template get<double>();
    else if (value.is_boolean())
        number = value.template get<bool>() ? 1.0 : 0.0;
    else if (value.is_string())
        number = numberFromPortText(value.template get_ref<const std::string&>());
    if (!number || std::isnan(*number))
        return 0;
    if (*number >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (*number <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(*number);
}

/// Whether a client can reach a server on `port` (1 to 65535).
constexpr bool agentPortUsable(int port)
{
    return port >= 1 && port <= 65535;
}

} // namespace NotchCore
