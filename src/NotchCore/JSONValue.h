#pragma once

#include "NotchCore/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NotchCore {

/// Any JSON value held inside an agent event (a tool's input or response).
/// Immutable once built and cheap to copy; every number is a 64-bit double and a
/// boolean is never taken for a number nor the other way round.
class JSONValue {
public:
    /// The six cases, in the order that hashing uses as their position.
    enum class Kind { string, number, boolean, object, array, null };

    /// Member order plays no part in equality or hashing.
    using Object = std::map<std::string, JSONValue, std::less<>>;
    using Array = std::vector<JSONValue>;

    /// JSON null.
    JSONValue();
    static JSONValue makeString(std::string text);
    static JSONValue makeNumber(double number);
    static JSONValue makeBool(bool value);
    static JSONValue makeObject(Object members);
    static JSONValue makeArray(Array elements);
    static JSONValue makeNull() { return JSONValue(); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    /// The text when this is a string, else nullptr.
    const std::string* string() const;
    /// The number when this is a number.
    std::optional<double> number() const;
    /// The flag when this is a boolean.
    std::optional<bool> boolean() const;
    /// The members when this is an object, else nullptr.
    const Object* object() const;
    /// The elements when this is an array, else nullptr.
    const Array* array() const;
    /// The value under `key` when this is an object holding it, else nullptr.
    const JSONValue* member(std::string_view key) const;

    /// The value as an identifier: a string unchanged, a whole number without
    /// fraction or exponent ("7", "-12"), any other finite number in its shortest
    /// round-trip form ("2.5"); absent for every other case and for NaN or infinity.
    std::optional<std::string> idString() const;

    /// Builds the value from parsed JSON. Fails only for binary or discarded values and
    /// for nesting deeper than 512 levels.
    static Result<JSONValue> fromJson(const nlohmann::json& json);
    /// Parses UTF-8 JSON text.
    static Result<JSONValue> parse(std::string_view text);

    /// The nlohmann form. Whole numbers that a double holds exactly are written as
    /// integers, so 1 stays "1" rather than "1.0". Fails for NaN or infinity.
    Result<nlohmann::json> toJson() const;
    /// Compact UTF-8 JSON text with every "/" escaped as "\/"; fails for NaN,
    /// infinity or text that is not valid UTF-8.
    Result<std::string> encode() const;

    std::size_t hash() const;
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    using Storage = std::variant<std::string, double, bool, std::shared_ptr<const Object>, std::shared_ptr<const Array>,
                                 std::monostate>;
    explicit JSONValue(Storage value) : m_value(std::move(value)) { }
    static Result<JSONValue> fromJson(const nlohmann::json& json, int depth);

    Storage m_value;
};

} // namespace NotchCore

template <> struct std::hash<NotchCore::JSONValue> {
    std::size_t operator()(const NotchCore::JSONValue& value) const { return value.hash(); }
};
