/*
 * Checks the client side of a streamed Gemini answer without sending anything. The tests follow
 * the order of real use: building the requests, cutting the event stream into payloads and parsing
 * them into text and sources, turning a failed status and body into a message with a retry
 * decision, and finally choosing among models. One fake key is shared by the tests, which search
 * paths, bodies, headers and error texts to see that it does not turn up where it should not.
 */
#include "NotchCore/GeminiSearch.h"
#include "NotchCore/ServerSentEvents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace NotchCore;
using namespace NotchCore::GeminiSearch;
using nlohmann::json;

namespace NotchCore::GeminiSearch {

// GoogleTest finds a PrintTo by argument-dependent lookup, so it has to stay in this namespace to
// be used for failure messages.
inline void PrintTo(const Chunk& c, std::ostream* out)
{
    *out << "{\"" << c.text << "\", [";
    for (const AnswerSource& s : c.sources)
        *out << "(" << s.title << ", " << s.url << ")";
    *out << "]}";
}

} // namespace NotchCore::GeminiSearch

namespace {

// Has a distinctive value so that a plain substring search can tell whether it leaked.
constexpr const char* kKey = "AIzaSECRET-0123456789";

// Gives the payload alone, without the "data:" prefix, which callers add in different spellings.
// dump() without an indent writes a single line, as an event line requires.
std::string event(const std::string& text)
{
    return json({{"candidates", {{{"content", {{"parts", {{{"text", text}}}}}}}}}}).dump();
}

// The default methods include generateContent, so an entry is usable by method unless a test
// passes others.
json modelEntry(const std::string& name, std::vector<std::string> methods = {"generateContent", "countTokens"})
{
    return {{"name", name}, {"supportedGenerationMethods", methods}};
}

std::string modelBody(const std::vector<json>& models)
{
    // Carries a page token as well, to show that an unknown member does not disturb the reading.
    return json({{"models", models}, {"nextPageToken", "ignored"}}).dump();
}

} // namespace

TEST(GeminiRequest, GroundedAnswerHasExactlyItsFourMembers)
{
    const ServiceRequest request = answerRequest("why is the sky blue?", kKey, "gemini-2.5-flash", true);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1beta/models/gemini-2.5-flash:streamGenerateContent");
    EXPECT_EQ(request.query, (decltype(request.query){{"alt", "sse"}}));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("x-goog-api-key"), kKey);
    EXPECT_EQ(request.timeoutSeconds, 30);

    const json body = json::parse(request.body);
    // JSON objects compare regardless of member order, and an extra or missing member makes them
    // unequal, so this pins the whole body.
    const json expected = {
        {"systemInstruction", {{"parts", {{{"text", kSystemInstruction}}}}}},
        {"contents", {{{"role", "user"}, {"parts", {{{"text", "why is the sky blue?"}}}}}}},
        {"generationConfig", {{"maxOutputTokens", 400}, {"temperature", 0.3}}},
        {"tools", {{{"google_search", json::object()}}}},
    };
    EXPECT_EQ(body, expected);
    // Equality treats 400 and 400.0 as the same number, so the types in the sent JSON need checks
    // of their own.
    EXPECT_TRUE(body["generationConfig"]["maxOutputTokens"].is_number_integer());
    EXPECT_TRUE(body["generationConfig"]["temperature"].is_number_float());
    EXPECT_TRUE(body["tools"][0]["google_search"].is_object());
    // The size counts bytes, not characters; the en dash searched for next takes three of them in
    // UTF-8. An edit to the instruction that changes its length has to change this number too.
    EXPECT_EQ(kSystemInstruction.size(), 271u);
    EXPECT_NE(kSystemInstruction.find("2\u20134 short"), std::string_view::npos);
}

TEST(GeminiRequest, UngroundedAnswerHasNoToolsMember)
{
    const json body = json::parse(answerRequest("q", kKey, "gemini-2.5-flash", false).body);
    EXPECT_FALSE(body.contains("tools"));
    // The three left are the instruction, the contents and the generation settings.
    EXPECT_EQ(body.size(), 3u);
}

TEST(GeminiRequest, ModelIsOnePathSegment)
{
    struct Case {
        const char* model;
        const char* path;
    };
    // Slashes, question marks and hashes are percent-encoded, so a model name cannot add path
    // segments or a query. Encoding would leave ".." as it is, because dots need no escape, so
    // that name falls back to the default model, as do an empty name and one that is not valid
    // UTF-8.
    const Case cases[] = {
        {"gemini 2 flash", "/v1beta/models/gemini%202%20flash:streamGenerateContent"},
        {"../../v1/files", "/v1beta/models/..%2F..%2Fv1%2Ffiles:streamGenerateContent"},
        {"gemini-x?key=1#", "/v1beta/models/gemini-x%3Fkey%3D1%23:streamGenerateContent"},
        {"..", "/v1beta/models/gemini-flash-latest:streamGenerateContent"},
        {"", "/v1beta/models/gemini-flash-latest:streamGenerateContent"},
        {"bad\xff", "/v1beta/models/gemini-flash-latest:streamGenerateContent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerRequest("q", kKey, c.model, false).path, c.path) << c.model;
}

TEST(GeminiRequest, KeyTravelsOnlyInItsHeader)
{
    const ServiceRequest models = modelListRequest(kKey);
    EXPECT_EQ(models.method, "GET");
    EXPECT_EQ(models.path, "/v1beta/models");
    EXPECT_EQ(models.query, (decltype(models.query){{"pageSize", "200"}}));
    EXPECT_EQ(models.header("x-goog-api-key"), kKey);
    EXPECT_EQ(models.timeoutSeconds, 10);

    // Covers both kinds of request, the list with its empty body and the answer with a full one.
    for (const ServiceRequest& request : {models, answerRequest("q", kKey, "gemini-2.5-flash", true)}) {
        EXPECT_EQ(request.path.find(kKey), std::string::npos);
        EXPECT_EQ(request.body.find(kKey), std::string::npos);
        for (const auto& [name, value] : request.query)
            EXPECT_EQ(value.find(kKey), std::string::npos) << name;
        for (const auto& [name, value] : request.headers) {
            // The one header that must hold the key is skipped; it was compared with the key
            // above.
            if (name != "x-goog-api-key") {
                EXPECT_EQ(value.find(kKey), std::string::npos) << name;
            }
        }
    }
}

TEST(GeminiStream, PiecesComeInOrderFromTheEventLines)
{
    // Spaces after "data:", comments, event names, blank lines, an event that is no object,
    // and a stream cut in the middle of its last event.
    const std::string body = ": keep-alive\n"
                             "event: message\n"
                             "data:" + event("Rayleigh ") + "\r\n\r\n"
                             "data:    " + event("scattering") + "   \n\n"
                             "data: [1, 2]\n\n"
                             "data: not json\n\n"
                             "data: {\"candidates\": []}\n\n"
                             "data: " + event("!") + "\n\n"
                             "data: {\"candidates\": [{\"content\": {\"parts\": [{\"text\": \"lost";
    // One reader serves the whole stream because it has to keep an unfinished line from one feed
    // to the next; with 7-byte pieces nearly every line is split.
    ServerSentEvents reader;
    std::vector<Chunk> pieces;
    // Arrives in pieces of 7 bytes; the stream breaks off, so finish() is never called.
    for (std::size_t at = 0; at < body.size(); at += 7)
        for (const std::string& payload : reader.feed(std::string_view(body).substr(at, 7)))
            if (auto chunk = parseEvent(payload))
                pieces.push_back(std::move(*chunk));
    // Six complete events give four pieces: the array and the text that is not JSON give none,
    // while an object with no candidates gives an empty piece. The last event never reaches its
    // line end, so its text does not appear. The blank after "Rayleigh" survives because it is
    // inside the JSON string, unlike the blanks around the payload.
    EXPECT_EQ(pieces, (std::vector<Chunk>{{"Rayleigh ", {}}, {"scattering", {}}, {"", {}}, {"!", {}}}));
}

TEST(GeminiStream, ParsesTextAndGroundingSources)
{
    // Mixes good and unusable entries in one piece, so a bad part or source must be skipped
    // without losing those around it.
    const json piece = json::parse(R"({"candidates": [
        {"content": {"parts": [{"text": "The sky "}, {"inlineData": {}}, {"text": "is **blue**."}]},
         "groundingMetadata": {"groundingChunks": [
            {"web": {"uri": "https://vertexaisearch.example/r/1", "title": "nasa.gov"}},
            {"web": {"uri": "https://www.noaa.gov/sky"}},
            {"web": {"uri": "not a link", "title": "dropped"}},
            {"web": {"uri": "javascript:alert", "title": "dropped"}},
            {"web": {"title": "no uri"}},
            {"retrievedContext": {"uri": "https://x.example"}}]}},
        {"content": {"parts": [{"text": "second candidate ignored"}]}}]})");
    // The text parts of the first candidate are joined with nothing between them. A source without
    // a title takes the host of its link, and one whose link is missing or is no web address is
    // dropped.
    EXPECT_EQ(parse(piece), (Chunk{"The sky is **blue**.",
                                   {{"nasa.gov", "https://vertexaisearch.example/r/1"},
                                    {"www.noaa.gov", "https://www.noaa.gov/sky"}}}));

    // Members that are missing or of the wrong type count as empty and do not throw, so an odd
    // event cannot break off an answer.
    for (const char* empty : {R"({})", R"({"candidates": []})", R"({"candidates": [{}]})",
                              R"({"candidates": [{"content": {"parts": "x"}}]})", R"({"candidates": "x"})",
                              R"({"usageMetadata": {"totalTokenCount": 5}})"})
        EXPECT_EQ(parse(json::parse(empty)), Chunk{}) << empty;
}

TEST(GeminiErrors, MessagesAndRetryableFollowStatusAndBody)
{
    const std::string notAvailable =
        "None of the Gemini models Quillmere tried are available to your key. Set one from aistudio.google.com in "
        "Settings ▸ Quick search ▸ Model, or press Ctrl↩ for Google.";
    const std::string noQuota = "Your free Gemini key has no quota left for any of the models Quillmere tried. "
                                "Free limits reset daily — or press Ctrl↩ for Google.";
    const std::string overloaded = "Gemini is overloaded right now. Press ↩ again for Google, or try in a moment.";
    const std::string keyRefused = "That Gemini API key wasn't accepted. Check it in Settings ▸ Search.";
    // Indented on purpose, so that the error body spans several lines.
    auto google = [](const std::string& message) { return json({{"error", {{"message", message}}}}).dump(2); };

    struct Case {
        int status;
        std::string body;
        std::string message;
        // What the service itself said, kept for the log or details even where the user sees a
        // fixed message; it falls back to the body text when there is no message to extract.
        std::string raw;
        bool retryable;
    };
    // 404, 429, 500 and 503 get fixed wording and may be tried again with another model. For 400
    // the text decides: a complaint about the key gives the key message, one about grounding can
    // be retried, and the rest show the service's own words. 401 does the same when it has a
    // message and uses the key wording when it has none. 502 is not retryable, although 500 and
    // 503 are.
    const Case cases[] = {
        {404, google("models/gemini-9 is not found"), notAvailable, "models/gemini-9 is not found", true},
        {429, google("Quota exceeded"), noQuota, "Quota exceeded", true},
        {500, "", overloaded, "", true},
        {503, google("The model is overloaded."), overloaded, "The model is overloaded.", true},
        {400, google("API Key not found. Please pass a valid API key."), keyRefused,
         "API Key not found. Please pass a valid API key.", false},
        {400, google("Search Grounding is not supported."), "Search Grounding is not supported.",
         "Search Grounding is not supported.", true},
        {400, google("Invalid JSON payload."), "Invalid JSON payload.", "Invalid JSON payload.", false},
        {401, google("Request had invalid authentication credentials."),
         "Request had invalid authentication credentials.", "Request had invalid authentication credentials.", false},
        {401, "", keyRefused, "", false},
        {403, "Forbidden", keyRefused, "Forbidden", false},
        {502, "", "Couldn't get an answer (HTTP 502). Press Ctrl↩ to search Google.", "", false},
        {0, "", "Couldn't get an answer (HTTP 0). Press Ctrl↩ to search Google.", "", false},
        {418, R"({"error": "a string"})", "Couldn't get an answer (HTTP 418). Press Ctrl↩ to search Google.",
         R"({"error": "a string"})", false},
    };
    for (const Case& c : cases) {
        const APIError error = apiError(c.status, c.body, kKey);
        EXPECT_EQ(error, (APIError{c.message, c.status, c.raw})) << c.status << " " << c.body;
        // errorMessage takes no key and so cannot mask it; the two texts agree here because none
        // of the bodies contains the key.
        EXPECT_EQ(error.message, errorMessage(c.status, c.body));
        EXPECT_EQ(error.retryable(), c.retryable) << c.status << " " << c.body;
    }
}

TEST(GeminiErrors, RawTextIsShortValidAndKeyFree)
{
    const std::string longBody = std::string(400, 'x') + "\xff";
    // The cut at 300 characters removes the broken byte at the end, so no replacement character is
    // left over.
    EXPECT_EQ(apiError(502, longBody, kKey).raw, std::string(300, 'x'));
    // An invalid byte inside the kept part becomes U+FFFD, which is the three bytes EF BF BD.
    EXPECT_EQ(apiError(502, "bad \xff byte", kKey).raw, "bad \xEF\xBF\xBD byte");

    // A service may repeat the key in its complaint, so both the shown message and the raw text
    // have to mask it.
    const APIError echoed =
        apiError(400, json({{"error", {{"message", std::string("Key ") + kKey + " is invalid"}}}}).dump(), kKey);
    EXPECT_EQ(echoed.message, "Key [key] is invalid");
    EXPECT_EQ(echoed.raw, "Key [key] is invalid");
    EXPECT_EQ(apiError(502, std::string("echo ") + kKey, kKey).raw, "echo [key]");
}

TEST(GeminiErrors, ErrorBodyIsReadLineByLineUpToItsLimit)
{
    ErrorBody short_;
    EXPECT_TRUE(short_.feed("{\n  \"error\": {\r\n    \"message\": \"no\"\n"));
    EXPECT_TRUE(short_.feed("  }\n}"));
    // Line ends, CR included, are removed and the lines joined without a separator. The JSON still
    // parses because its line breaks lie between tokens, and the last line counts although it has
    // no line end.
    EXPECT_EQ(short_.text(), R"({  "error": {    "message": "no"  }})");
    EXPECT_EQ(googleMessage(short_.text()), "no");

    // Reading stops at the end of the line that reaches 4001 characters.
    ErrorBody long_;
    const std::string line(1000, 'a');
    int fed = 0;
    // The bound of 100 keeps a reader that never stops from hanging the test.
    while (long_.feed(line + "\n") && fed < 100)
        ++fed;
    // Four lines make 4000 characters and leave feed asking for more. The fifth brings 5000 and
    // returns false, so it is stored but not counted in fed.
    EXPECT_EQ(fed, 4);
    EXPECT_EQ(long_.text().size(), 5000u);
    // Once full, the body ignores further input, so the text keeps its size.
    EXPECT_FALSE(long_.feed("more"));
    EXPECT_EQ(long_.text().size(), 5000u);
}

TEST(GeminiModels, SuggestedModelComesFromAModelPath)
{
    struct Case {
        const char* text;
        std::optional<std::string> model;
    };
    // The first model path in the text wins, even if it names the model that was not found. Dots
    // and dashes at the end belong to the sentence and are cut off, so "gemini-exp--" gives
    // "gemini-exp". The name must begin with "gemini-" and follow "models/".
    const Case cases[] = {
        {"models/gemini-1.5-flash is not found for API version v1beta. Use models/gemini-2.5-flash.",
         "gemini-1.5-flash"},
        {"Try models/gemini-2.5-flash-lite.", "gemini-2.5-flash-lite"},
        {"Call ListModels. models/gemini-exp--", "gemini-exp"},
        {"models/gpt-4 is not a Gemini model", std::nullopt},
        {"gemini-2.5-flash without its path", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestedModel(c.text), c.model) << c.text;
}

TEST(GeminiModels, ListKeepsUsableFlashModelsBestFirst)
{
    // The entries are deliberately out of order. Those after the first five are each unusable in
    // some way: a variant for another purpose, no "flash" or "gemini" in the name, no
    // generateContent, a method that is not a string, or no name at all.
    const std::string body = modelBody({
        modelEntry("models/gemini-2.0-flash"),
        modelEntry("models/gemini-2.5-flash-lite"),
        modelEntry("models/gemini-2.5-flash-preview-05-20"),
        modelEntry("models/gemini-2.5-flash"),
        modelEntry("models/gemini-flash-latest"),
        modelEntry("models/gemini-2.5-pro"),
        modelEntry("models/gemini-2.5-flash-image"),
        modelEntry("models/gemini-2.5-flash-preview-tts"),
        modelEntry("models/gemini-2.5-flash-native-audio"),
        modelEntry("models/gemini-2.0-flash-live-001"),
        modelEntry("models/gemini-embedding-flash"),
        modelEntry("models/gemini-1.5-flash-8b"),
        modelEntry("models/gemini-2.0-flash-thinking-exp"),
        modelEntry("models/gemini-robotics-er-flash"),
        modelEntry("models/gemini-2.5-computer-use-flash"),
        modelEntry("models/gemini-3.0-flash", {"embedContent"}),
        modelEntry("models/learnlm-flash"),
        {{"name", "models/gemini-3.1-flash"}, {"supportedGenerationMethods", {"generateContent", 7}}},
        {{"supportedGenerationMethods", {"generateContent"}}},
    });
    // A higher version comes first, and within 2.5 the plain model precedes the preview and the
    // preview the lite one. The unversioned "latest" name ranks behind versioned ones: it would be
    // fifth here and is not returned, while the shorter list below keeps it in last place.
    EXPECT_EQ(readModelList(body), (std::vector<std::string>{"gemini-2.5-flash", "gemini-2.5-flash-preview-05-20",
                                                             "gemini-2.5-flash-lite", "gemini-2.0-flash"}));

    // The repeated entry is listed once, and a name without the "models/" prefix is accepted.
    EXPECT_EQ(readModelList(modelBody({modelEntry("models/gemini-flash-latest"), modelEntry("models/gemini-flash-latest"),
                                       modelEntry("gemini-2.0-flash-exp"), modelEntry("models/gemini-2.0-flash-lite")})),
              (std::vector<std::string>{"gemini-2.0-flash-exp", "gemini-2.0-flash-lite", "gemini-flash-latest"}));

    // A broken or foreign body gives an empty list and no exception, so a caller can go on with
    // its default model.
    for (const char* unusable : {"", "[]", R"({"models": "x"})", R"({"models": [1]})", R"({"error": {}})", "{\"models\""})
        EXPECT_TRUE(readModelList(unusable).empty()) << unusable;
}

TEST(GeminiModels, CacheKeepsTheFirstListThatHasModels)
{
    ModelCache cache;
    EXPECT_EQ(cache.get(), std::nullopt);
    cache.offer({});
    // An empty list is not stored, so a failed fetch does not block a later good one, and "nothing
    // yet" stays distinct from a list.
    EXPECT_EQ(cache.get(), std::nullopt);
    cache.offer({"gemini-2.5-flash"});
    cache.offer({"gemini-2.0-flash"});
    // The second offer is ignored, which keeps the choice of models steady once one has been made.
    EXPECT_EQ(cache.get(), (std::vector<std::string>{"gemini-2.5-flash"}));
}
