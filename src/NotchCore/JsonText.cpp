/*
 * Writes nlohmann JSON as compact text with escaped slashes, and looks up object members without
 * throwing when the value is of another type.
 */
#include "NotchCore/JsonText.h"

#include <nlohmann/json.hpp>

namespace NotchCore::detail {

Result<std::string> writeCompactJson(const nlohmann::json& json)
{
    std::string text;
    try {
        // dump() throws on a string that is not valid UTF-8; the catch turns that into an Error.
        text = json.dump();
    } catch (const nlohmann::json::exception& e) {
        return Error{std::string("Cannot write JSON: ") + e.what()};
    }
    // Outside strings compact JSON has no "/", so every one found is inside a string.
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
        // "a/b" becomes "a\/b", which JSON readers decode to the same string.
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

const nlohmann::json* member(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> stringMember(const nlohmann::json& object, const char* name)
{
    const nlohmann::json* value = member(object, name);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace NotchCore::detail
