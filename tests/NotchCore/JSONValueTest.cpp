/*
 * Checks a JSON value type that is parsed from text, read through accessors, compared, hashed and
 * written back. Numbers are compared as doubles, so 1 and 1.0 are the same value, yet booleans
 * never equal numbers. An accessor asked for the wrong kind answers with a null pointer or
 * nullopt. Failures in parsing and encoding come back as results to be tested with ok() before
 * value() is used.
 */
#include "NotchCore/JSONValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using NotchCore::JSONValue;

namespace {

// EXPECT_TRUE records a failure without leaving, because the ASSERT macros cannot be used in a
// function that returns a value. A null value is then returned so that value() is not called on a
// failed result.
JSONValue parsed(std::string_view text)
{
    auto result = JSONValue::parse(text);
    EXPECT_TRUE(result.ok()) << text;
    return result.ok() ? result.value() : JSONValue();
}

} // namespace

TEST(JSONValue, DecodesEveryCaseAndKeepsBooleansApartFromNumbers)
{
    const JSONValue value = parsed(R"({"a":[1,true,null,"x",{"b":2.5}]})");
    const JSONValue::Array* list = value.member("a")->array();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 5u);
    EXPECT_EQ((*list)[0].kind(), JSONValue::Kind::number);
    EXPECT_EQ((*list)[0].number(), 1.0);
    EXPECT_EQ((*list)[1].kind(), JSONValue::Kind::boolean);
    EXPECT_EQ((*list)[2].kind(), JSONValue::Kind::null);
    EXPECT_EQ(*(*list)[3].string(), "x");
    EXPECT_EQ((*list)[4].member("b")->number(), 2.5);

    auto encoded = value.toJson();
    ASSERT_TRUE(encoded.ok());
    // nlohmann::json compares 1 and 1.0 as equal, so this checks the values and not whether whole
    // numbers are held as integers.
    EXPECT_EQ(encoded.value(), nlohmann::json::parse(R"({"a":[1,true,null,"x",{"b":2.5}]})"));
    EXPECT_EQ(parsed(value.encode().value()), value);
}

TEST(JSONValue, EqualityAndHashIgnoreMemberOrderButNotCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Member order does not matter but array order does, and a member set to null is not the same
    // as an absent one. 0 and -0 are equal although their bits differ, so the hash must not be
    // taken from the raw bits.
    const Case cases[] = {
        {R"({"x":1,"y":[true,"s"]})", R"({"y":[true,"s"],"x":1.0})", true},
        {"0", "-0", true},
        {"null", "null", true},
        {"1", "true", false},
        {"0", "false", false},
        {R"("1")", "1", false},
        {"[1,2]", "[2,1]", false},
        {R"({"x":1})", R"({"x":1,"y":null})", false},
        {"{}", "[]", false},
    };
    for (const Case& c : cases) {
        const JSONValue a = parsed(c.a);
        const JSONValue b = parsed(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
        // Hashes are compared only for equal pairs; unequal values are allowed to collide.
        if (c.equal) {
            EXPECT_EQ(a.hash(), b.hash()) << c.a << " vs " << c.b;
        }
    }
    std::unordered_set<JSONValue> set{parsed(R"({"k":[1]})"), parsed(R"({"k":[1.0]})")};
    EXPECT_EQ(set.size(), 1u);
}

TEST(JSONValue, IdString)
{
    struct Case {
        JSONValue value;
        std::optional<std::string> id;
    };
    // Whole numbers are written without a fraction or an exponent, even 1e20, and negative zero
    // loses its sign. An empty string is still an id and differs from having none. Infinity,
    // booleans, null and arrays have no id.
    const Case cases[] = {
        {JSONValue::makeNumber(42.0), "42"},
        {JSONValue::makeNumber(-3), "-3"},
        {JSONValue::makeNumber(-0.0), "0"},
        {JSONValue::makeNumber(2.5), "2.5"},
        {JSONValue::makeNumber(0.1), "0.1"},
        {JSONValue::makeNumber(1e20), "100000000000000000000"},
        {JSONValue::makeNumber(std::numeric_limits<double>::infinity()), std::nullopt},
        {JSONValue::makeString("42"), "42"},
        {JSONValue::makeString(""), ""},
        {JSONValue::makeBool(true), std::nullopt},
        {JSONValue(), std::nullopt},
        {JSONValue::makeArray({}), std::nullopt},
    };
    // The infinity case cannot be encoded, so the failure message needs a fallback text.
    for (const Case& c : cases)
        EXPECT_EQ(c.value.idString(), c.id) << c.value.encode().valueOr("unwritable");
}

TEST(JSONValue, AccessorsAnswerOnlyForTheirCase)
{
    const JSONValue text = JSONValue::makeString("s");
    EXPECT_EQ(text.array(), nullptr);
    EXPECT_EQ(text.object(), nullptr);
    EXPECT_EQ(text.member("s"), nullptr);
    EXPECT_EQ(text.number(), std::nullopt);
    const JSONValue object = parsed(R"({"k":"v"})");
    EXPECT_EQ(object.string(), nullptr);
    EXPECT_EQ(object.member("missing"), nullptr);
    EXPECT_EQ(*object.member("k")->string(), "v");
}

TEST(JSONValue, EncodesCompactlyWithEscapedSlashesAndWholeNumbersAsIntegers)
{
    // Members come out sorted by name, so "f" precedes "file_path" whatever the input order. Whole
    // numbers lose their fraction, but 1e300 keeps its exponent.
    EXPECT_EQ(parsed(R"({"file_path":"/p/a.txt","n":3,"f":0.5,"l":[1e300]})").encode().value(),
              R"({"f":0.5,"file_path":"\/p\/a.txt","l":[1e+300],"n":3})");
    // The string holds a backslash followed by a slash. Each is escaped separately, which gives
    // three backslashes and a slash in the output.
    EXPECT_EQ(JSONValue::makeString("a\\/b").encode().value(), R"("a\\\/b")");
}

TEST(JSONValue, FailuresAreErrorsNotExceptions)
{
    for (const char* text : {"", "{", "[1,]", "nul", "{\"a\":1} x", "\"\xff\""})
        EXPECT_FALSE(JSONValue::parse(text).ok()) << text;
    EXPECT_FALSE(JSONValue::makeNumber(std::nan("")).encode().ok());
    // Depth is limited rather than left to the call stack: 512 levels parse, while 100,000 come
    // back as an error.
    EXPECT_TRUE(JSONValue::parse(std::string(512, '[') + std::string(512, ']')).ok());
    EXPECT_FALSE(JSONValue::parse(std::string(100'000, '[') + std::string(100'000, ']')).ok());
    // One number that JSON cannot express fails the conversion of the whole array around it.
    EXPECT_FALSE(JSONValue::makeArray({JSONValue::makeNumber(INFINITY)}).toJson().ok());
    EXPECT_FALSE(JSONValue::makeString("\xff").encode().ok());
}
