/*
 * Converts between nlohmann's JSON tree and an immutable value of the program's own, and gives
 * that value identifiers, hashing and equality. Text enters through parse(), which hands the
 * parsed tree to the recursive fromJson(); it leaves through encode(), which runs toJson() and
 * then the shared compact writer. Every case is told apart by the variant's index, which kind()
 * casts straight to Kind, so the order of Storage and of Kind must stay the same. A failure in a
 * nested element ends the whole conversion with that element's error.
 */
#include "NotchCore/JSONValue.h"
#include "NotchCore/JsonDepth.h"

#include "NotchCore/Hashing.h"
#include "NotchCore/JsonText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace NotchCore {

namespace {

// Doubles hold every integer up to 2^53 exactly; those are written without ".0".
constexpr double kExactIntegerLimit = 9007199254740992.0;

// Bodies may be megabytes long; nesting this deep is never a real event and would
// otherwise exhaust the stack while converting.
constexpr int kMaxDepth = 512;

// Without a precision argument, std::to_chars writes the fewest digits that read back as the same
// double. The largest finite double has 309 digits in fixed notation, so 400 characters are enough
// for the whole numbers idString() passes. A failed conversion gives an empty string.
std::string shortestText(double number, std::chars_format format)
{
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number, format);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

} // namespace

// The monostate must be named: a default-constructed variant holds its first alternative, which
// here would be an empty string instead of null.
JSONValue::JSONValue() : m_value(std::monostate{})
{
}

JSONValue JSONValue::makeString(std::string text)
{
    // The alternative is chosen by position, not by conversion from the argument, so the index
    // written here must equal the one the accessors pass to std::get_if.
    return JSONValue(Storage(std::in_place_index<0>, std::move(text)));
}

JSONValue JSONValue::makeNumber(double number)
{
    return JSONValue(Storage(std::in_place_index<1>, number));
}

JSONValue JSONValue::makeBool(bool value)
{
    return JSONValue(Storage(std::in_place_index<2>, value));
}

JSONValue JSONValue::makeObject(Object members)
{
    // Members are moved once into a shared constant map, so copying the value copies a pointer and
    // not the tree. Since the pointer is set here, object() gives nullptr only for other kinds,
    // even when the map is empty.
    return JSONValue(Storage(std::in_place_index<3>, std::make_shared<const Object>(std::move(members))));
}

JSONValue JSONValue::makeArray(Array elements)
{
    return JSONValue(Storage(std::in_place_index<4>, std::make_shared<const Array>(std::move(elements))));
}

const std::string* JSONValue::string() const
{
    return std::get_if<0>(&m_value);
}

std::optional<double> JSONValue::number() const
{
    if (const double* n = std::get_if<1>(&m_value))
        return *n;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolean() const
{
    if (const bool* b = std::get_if<2>(&m_value))
        return *b;
    return std::nullopt;
}

const JSONValue::Object* JSONValue::object() const
{
    const auto* p = std::get_if<3>(&m_value);
    return p ? p->get() : nullptr;
}

const JSONValue::Array* JSONValue::array() const
{
    const auto* p = std::get_if<4>(&m_value);
    return p ? p->get() : nullptr;
}

// The map's transparent comparator lets find() take the string_view without building a string. The
// returned pointer leads into the shared map, so it is valid only while some copy of this value
// keeps that map alive.
const JSONValue* JSONValue::member(std::string_view key) const
{
    const Object* members = object();
    if (!members)
        return nullptr;
    auto it = members->find(key);
    return it == members->end() ? nullptr : &it->second;
}

// A string "7" and a number 7 both give "7", so the identifier doesn't tell the two kinds apart.
std::optional<std::string> JSONValue::idString() const
{
    if (const std::string* text = string())
        return *text;
    const std::optional<double> n = number();
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    if (*n == std::round(*n)) {
        // Negative zero also compares equal to 0.0; without this case it would be written as "-0".
        if (*n == 0.0)
            return std::string("0");
        // Fixed notation gives the exact digits of any whole double, also beyond 64 bits.
        return shortestText(*n, std::chars_format::fixed);
    }
    return shortestText(*n, std::chars_format::general);
}

Result<JSONValue> JSONValue::fromJson(const nlohmann::json& json)
{
    return fromJson(json, 0);
}

Result<JSONValue> JSONValue::fromJson(const nlohmann::json& json, int depth)
{
    // The outermost value has depth 0, so a value at depth 512 is still read and one at 513 ends
    // the recursion with an error.
    if (depth > kMaxDepth)
        return Error{"Cannot read a JSON value nested more than 512 levels deep"};
    using T = nlohmann::json::value_t;
    switch (json.type()) {
    case T::null:
        return JSONValue();
    case T::boolean:
        return makeBool(json.get<bool>());
    case T::number_integer:
    case T::number_unsigned:
    case T::number_float:
        // Integers also become doubles, so those beyond 2^53 may be rounded: 9007199254740993 is
        // stored as 9007199254740992.
        return makeNumber(json.get<double>());
    case T::string:
        return makeString(json.get<std::string>());
    case T::array: {
        Array elements;
        elements.reserve(json.size());
        for (const auto& element : json) {
            Result<JSONValue> decoded = fromJson(element, depth + 1);
            if (!decoded.ok())
                return decoded.error();
            elements.push_back(std::move(decoded).value());
        }
        return makeArray(std::move(elements));
    }
    case T::object: {
        Object members;
        for (const auto& [key, element] : json.items()) {
            Result<JSONValue> decoded = fromJson(element, depth + 1);
            if (!decoded.ok())
                return decoded.error();
            members.insert_or_assign(key, std::move(decoded).value());
        }
        return makeObject(std::move(members));
    }
    case T::binary:
    case T::discarded:
        break;
    }
    return Error{"Cannot read a JSON value because it is neither null, a boolean, a number, "
                 "a string, an array nor an object"};
}

Result<JSONValue> JSONValue::parse(std::string_view text)
{
    nlohmann::json json = parseJson(text);
    // parseJson() also discards text that is nested too deeply, so such text gets this message and
    // not the one about depth.
    if (json.is_discarded())
        return Error{"Cannot read a JSON value because the text is not valid JSON"};
    return fromJson(json);
}

Result<nlohmann::json> JSONValue::toJson() const
{
    switch (kind()) {
    case Kind::string:
        return nlohmann::json(*string());
    case Kind::number: {
        const double n = *number();
        if (!std::isfinite(n))
            return Error{"Cannot write a number that is NaN or infinite as JSON"};
        // The size check comes before the cast because converting a double outside the 64-bit
        // range to an integer is undefined. 3.0 is written as 3, while 2.5 and 1e300 stay doubles.
        if (n == std::round(n) && std::fabs(n) <= kExactIntegerLimit)
            return nlohmann::json(static_cast<std::int64_t>(n));
        return nlohmann::json(n);
    }
    case Kind::boolean:
        return nlohmann::json(*boolean());
    case Kind::object: {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, element] : *object()) {
            Result<nlohmann::json> encoded = element.toJson();
            if (!encoded.ok())
                return encoded.error();
            out[key] = std::move(encoded).value();
        }
        return out;
    }
    case Kind::array: {
        nlohmann::json out = nlohmann::json::array();
        for (const JSONValue& element : *array()) {
            Result<nlohmann::json> encoded = element.toJson();
            if (!encoded.ok())
                return encoded.error();
            out.push_back(std::move(encoded).value());
        }
        return out;
    }
    case Kind::null:
        break;
    }
    return nlohmann::json(nullptr);
}

Result<std::string> JSONValue::encode() const
{
    // toJson() reports NaN and infinity; text that is not valid UTF-8 passes it and is reported by
    // the writer below.
    Result<nlohmann::json> json = toJson();
    if (!json.ok())
        return json.error();
    return detail::writeCompactJson(json.value());
}

std::size_t JSONValue::hash() const
{
    // Starting from the variant's index keeps an empty object (3), an empty array (4) and null (5)
    // from starting with the same seed.
    std::size_t seed = m_value.index();
    switch (kind()) {
    case Kind::string:
        detail::hashCombine(seed, std::hash<std::string>{}(*string()));
        break;
    case Kind::number:
        detail::hashCombine(seed, detail::hashDouble(*number()));
        break;
    case Kind::boolean:
        detail::hashCombine(seed, *boolean() ? 1 : 2);
        break;
    case Kind::object:
        // The map is ordered by key, so equal objects visit their members alike.
        for (const auto& [key, element] : *object()) {
            detail::hashCombine(seed, std::hash<std::string>{}(key));
            detail::hashCombine(seed, element.hash());
        }
        break;
    case Kind::array:
        for (const JSONValue& element : *array())
            detail::hashCombine(seed, element.hash());
        break;
    case Kind::null:
        break;
    }
    return seed;
}

// Objects and arrays are compared by content, not by shared pointer. Numbers follow floating-point
// rules: 0.0 equals -0.0, and a value holding NaN is not even equal to itself.
bool operator==(const JSONValue& a, const JSONValue& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::string:
        return *a.string() == *b.string();
    case JSONValue::Kind::number:
        return *a.number() == *b.number();
    case JSONValue::Kind::boolean:
        return *a.boolean() == *b.boolean();
    case JSONValue::Kind::object:
        return *a.object() == *b.object();
    case JSONValue::Kind::array:
        return *a.array() == *b.array();
    case JSONValue::Kind::null:
        return true;
    }
    return false;
}

} // namespace NotchCore
