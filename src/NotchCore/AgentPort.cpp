/*
 * Reads a stored text as a number for agentPortFrom(), which then truncates and clamps it; blanks
 * are cut here because std::from_chars skips none.
 */
#include "NotchCore/AgentPort.h"

#include <charconv>

namespace NotchCore {

std::optional<double> numberFromPortText(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be used up: "80a" stops at the "a" and gives nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace NotchCore
