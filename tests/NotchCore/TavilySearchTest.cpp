/*
 * Checks how a search question becomes an HTTP request and how the reply becomes either a Result
 * or an APIError. The reader takes the status, body, query and key together: the query steers
 * which words turn bold, and the key is needed to cut it out of texts the service sends back.
 * Status 200 leads to a Result even for an unreadable body, while the other statuses tried here
 * lead to an APIError with one text for the user and one for the log. The helpers answered and
 * refused unwrap the expected side of that variant for the tests.
 */
#include "NotchCore/TavilySearch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace NotchCore;
using namespace NotchCore::TavilySearch;

namespace {

// The request and read calls share this key, so the tests can search bodies, paths, messages and
// log lines for it.
constexpr const char* kKey = "tvly-SECRET-0123456789";

Result answered(int status, const std::string& body, const std::string& query = "q")
{
    auto read = TavilySearch::read(status, body, query, kKey);
    EXPECT_TRUE(std::holds_alternative<Result>(read)) << status << " " << body;
    // EXPECT_TRUE does not end the test, and std::get on the wrong alternative would throw. An
    // empty Result lets the remaining checks run and fail on their own.
    return std::holds_alternative<Result>(read) ? std::get<Result>(read) : Result{};
}

APIError refused(int status, const std::string& body)
{
    auto read = TavilySearch::read(status, body, "q", kKey);
    EXPECT_TRUE(std::holds_alternative<APIError>(read)) << status << " " << body;
    return std::holds_alternative<APIError>(read) ? std::get<APIError>(read) : APIError{};
}

} // namespace

TEST(TavilyRequest, HasExactlyTheFiveMembersAndTheKeyOnlyInItsHeader)
{
    const ServiceRequest request = TavilySearch::request("how tall is \"K2\"?", kKey);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/search");
    // The question travels in the JSON body, so nothing is left for the URL query.
    EXPECT_TRUE(request.query.empty());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + kKey);
    EXPECT_EQ(request.timeoutSeconds, 20);

    const auto body = nlohmann::json::parse(request.body);
    // Comparing the whole object also catches an extra member, which single lookups would miss.
    // Member order does not matter here.
    EXPECT_EQ(body, nlohmann::json({{"query", "how tall is \"K2\"?"},
                                    {"search_depth", "basic"},
                                    {"include_answer", "advanced"},
                                    {"include_images", true},
                                    {"max_results", 5}}));
    EXPECT_TRUE(body["include_images"].is_boolean());
    // JSON numbers compare equal across integer and floating point, so 5.0 would pass the
    // comparison above. This check pins the integer form.
    EXPECT_TRUE(body["max_results"].is_number_integer());
    EXPECT_EQ(request.body.find(kKey), std::string::npos);
    EXPECT_EQ(request.path.find(kKey), std::string::npos);

    // A query that is not UTF-8 still makes a body.
    EXPECT_EQ(nlohmann::json::parse(TavilySearch::request("caf\xe9", kKey).body)["query"], "caf\xEF\xBF\xBD");
}

TEST(TavilyAnswer, ReadsAnswerSourcesAndImage)
{
    // Three of the six results survive: entries without a url, with plain text in its place or
    // with a javascript scheme are dropped. The images mix both accepted shapes, a bare string and
    // an object with a url, among entries that must be passed over.
    const Result result = answered(200, R"({
        "answer": "  Mount Everest is 8,849 m tall.\n",
        "results": [
          {"url": "https://www.example.com/everest", "title": "ignored"},
          {"url": "not a link"},
          {"title": "no url"},
          {"url": "javascript:alert"},
          {"url": "http://sub.www.site.org/a?b"},
          {"url": "https://www.bbc.co.uk/news"}],
        "images": [42, {"title": "no url"}, {"url": "file:///etc/passwd"}, {"url": "https://img.example/1.png"},
                   "https://img.example/2.png"]})",
                                   "how tall is everest");
    // The answer is trimmed at both ends and then emphasised, so the stars come from the reader
    // and not from the service.
    EXPECT_EQ(result.answer, "Mount Everest is **8,849 m** tall.");
    EXPECT_EQ(result.sources, (std::vector<AnswerSource>{{"example.com", "https://www.example.com/everest"},
                                                         {"sub.site.org", "http://sub.www.site.org/a?b"},
                                                         {"bbc.co.uk", "https://www.bbc.co.uk/news"}}));
    // The first usable entry wins. 42, the object without a url and the file link are skipped,
    // which leaves 1.png ahead of 2.png.
    EXPECT_EQ(result.image, "https://img.example/1.png");

    EXPECT_EQ(answered(200, R"({"images": ["https://img.example/s.png"]})").image, "https://img.example/s.png");
    // With status 200, broken JSON, a top level that is no object, members of the wrong type, a
    // byte that is not UTF-8 and a cut body give an empty Result, neither an error nor an
    // exception.
    for (const char* body : {"", "not json", "[1,2]", R"({"answer": 5, "results": {"url": "x"}, "images": "x"})",
                             "{\"answer\": \"\xff\"}", R"({"answer": "cut)"}) {
        EXPECT_EQ(answered(200, body), Result{}) << body;
    }
}

TEST(TavilyAnswer, RefusalsTellTheUserWhatToDo)
{
    const std::string usedUp = "Your Tavily searches for this month are used up. Press ↩ again for Google.";
    const std::string keyRefused = "That Tavily API key wasn't accepted. Check it in Settings ▸ Quick search.";
    struct Case {
        int status;
        std::string body;
        std::string message;
        std::string logLine;
    };
    // The status is looked at before the text: 429, 432 and 433 mean used up, 401 and 403 mean a
    // refused key, whatever the body says. For other statuses the user sees the service's own
    // detail, either a string or its error member, and a general sentence with the status if
    // neither can be read. The log line keeps status and detail in both cases, so a 432 still logs
    // "Plan limit" under the used-up message.
    const Case cases[] = {
        {429, "", usedUp, "Tavily HTTP 429: "},
        {432, R"({"detail": {"error": "Plan limit"}})", usedUp, "Tavily HTTP 432: Plan limit"},
        {433, R"({"detail": "Pay as you go limit"})", usedUp, "Tavily HTTP 433: Pay as you go limit"},
        {401, R"({"detail": {"error": "Unauthorized: missing or invalid API key."}})", keyRefused,
         "Tavily HTTP 401: Unauthorized: missing or invalid API key."},
        {403, "", keyRefused, "Tavily HTTP 403: "},
        {402, R"({"detail": {"error": "Payment required"}})", "Payment required", "Tavily HTTP 402: Payment required"},
        {400, R"({"detail": "Query is too long."})", "Query is too long.", "Tavily HTTP 400: Query is too long."},
        {400, R"({"detail": {"message": "no error member"}})",
         "Tavily couldn't answer (HTTP 400). Press ↩ again for Google.", "Tavily HTTP 400: "},
        {500, "", "Tavily couldn't answer (HTTP 500). Press ↩ again for Google.", "Tavily HTTP 500: "},
        {502, "<html>Bad gateway</html>", "Tavily couldn't answer (HTTP 502). Press ↩ again for Google.",
         "Tavily HTTP 502: "},
        {0, "", "Tavily couldn't answer (HTTP 0). Press ↩ again for Google.", "Tavily HTTP 0: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refused(c.status, c.body), (APIError{c.status, c.message, c.logLine})) << c.status << " " << c.body;
}

TEST(TavilyAnswer, AKeyEchoedByTheServiceStaysOutOfMessageAndLog)
{
    // Status 400 passes the service's detail straight on to the user, so this is the path on which
    // an echoed key could show up.
    const APIError error = refused(400, std::string(R"({"detail": "Invalid key )") + kKey + R"( supplied"})");
    EXPECT_EQ(error.message.find(kKey), std::string::npos);
    EXPECT_EQ(error.logLine.find(kKey), std::string::npos);
    EXPECT_EQ(error.message, "Invalid key [key] supplied");
}

// A number with its unit is preferred to a name, and only one match is made bold. A match needs at
// least two characters, so "7%" counts and a lone "7" does not. A name is passed over when it
// opens the sentence or occurs in the query.
TEST(TavilyEmphasis, BoldsOneKeyFactOfTheFirstSentence)
{
    struct Case {
        const char* what;
        const char* text;
        const char* query;
        const char* expected;
    };
    // In the pi case the sentence already ends after "3.", which leaves the single digit 3 and the
    // opening name Pi, so the text comes back unchanged. In the Lyon case Paris is in the query,
    // so the next name is taken.
    const Case cases[] = {
        {"number with unit beats an earlier name", "In France, Paris has 2 million residents.", "paris population",
         "In France, Paris has **2 million** residents."},
        {"percent sign", "Prices rose 7% in May.", "inflation", "Prices rose **7%** in May."},
        {"number may open the sentence", "42 km separate them.", "distance", "**42 km** separate them."},
        {"lone digit is too short, opening name skipped", "The answer is 7", "answer", "The answer is 7"},
        {"decimal point ends the first sentence", "Pi is about 3.14159 in value.", "pi", "Pi is about 3.14159 in value."},
        {"only name opens the sentence", "Paris is lovely in spring.", "when to visit",
         "Paris is lovely in spring."},
        {"later name, joined by of/the", "The capital is the City of London today.", "capital",
         "The capital is the **City of London** today."},
        {"a name that is a query word is skipped", "Its capital is Paris, not Lyon.", "capital of Paris",
         "Its capital is Paris, not **Lyon**."},
        {"curly apostrophe inside a name", "The host was Conan O\u2019Brien for years.", "host",
         "The host was **Conan O\u2019Brien** for years."},
        {"only the first sentence is searched", "It is tall.\nMount Fuji is 3776 m.", "fuji",
         "It is tall.\nMount Fuji is 3776 m."},
        {"non-ASCII before the match", "Über den Fluss: Köln hat 1 Mio Einwohner.", "köln",
         "Über den Fluss: Köln hat **1 Mio** Einwohner."},
        {"already bold", "It is **big**, 5 km wide.", "size", "It is **big**, 5 km wide."},
        {"empty", "", "anything", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emphasise(c.text, c.query), c.expected) << c.what;
}
