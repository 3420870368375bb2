/*
 * Builds the requests for Gemini and makes sense of what comes back, without doing any network
 * work itself. In a streamed answer each event payload goes through parseEvent to parse, which
 * yields text and web sources. For a refusal, ErrorBody gathers the bytes, apiError turns them
 * into a message and a raw text, and retryable() judges by the status and that raw text. The model
 * list is filtered by usableModel, sorted by version and rank, and may be kept in ModelCache, the
 * one place with state shared between threads.
 */
#include "NotchCore/GeminiSearch.h"
#include "NotchCore/AnswerText.h"
#include "NotchCore/JsonDepth.h"
#include "NotchCore/JsonText.h"
#include "NotchCore/UnicodeText.h"
#include "NotchCore/WebLink.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include <algorithm>
#include <set>

namespace NotchCore::GeminiSearch {

namespace {

using detail::member;
using detail::stringMember;
using nlohmann::json;

constexpr int kMaxOutputTokens = 400;
constexpr double kTemperature = 0.3;
constexpr std::size_t kRawLength = 300;
constexpr int kModelPageSize = 200;
// However the lines fall, an error body never holds more than this many bytes.
constexpr std::size_t kErrorBodyBytes = 1 << 20;
constexpr std::string_view kModelPrefix = "models/";
constexpr std::string_view kExcludedWords[] = {
    "image", "tts", "audio", "live", "embed", "8b", "thinking", "native", "robotics", "computer",
};

const std::string kNotAvailable =
    "None of the Gemini models Quillmere tried are available to your key. Set one from aistudio.google.com "
    "in Settings ▸ Quick search ▸ Model, or press Ctrl↩ for Google.";
const std::string kNoQuota =
    "Your free Gemini key has no quota left for any of the models Quillmere tried. Free limits reset daily "
    "— or press Ctrl↩ for Google.";
const std::string kOverloaded = "Gemini is overloaded right now. Press ↩ again for Google, or try in a moment.";
const std::string kKeyRefused = "That Gemini API key wasn't accepted. Check it in Settings ▸ Search.";

std::string generic(int status)
{
    return "Couldn't get an answer (HTTP " + std::to_string(status) + "). Press Ctrl↩ to search Google.";
}

// Checks each element with the given json predicate, and a single wrong one rejects the whole
// array: ["a", 1] tested with is_string gives null. Callers can then use the elements without
// checking their type again. The pointer leads into `object`, which must outlive it.
const json* arrayOf(const json& object, const char* name, bool (json::*is)() const noexcept)
{
    const json* value = member(object, name);
    if (!value || !value->is_array())
        return nullptr;
    for (const json& element : *value)
        if (!(element.*is)())
            return nullptr;
    return value;
}

const json* objectArray(const json& object, const char* name)
{
    return arrayOf(object, name, &json::is_object);
}

json parsed(std::string_view body)
{
    return parseJson(body);
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

double versionOf(std::string_view identifier)
{
    // substr throws when it starts past the end, so a name shorter than "gemini-" (7 characters)
    // is answered here.
    if (identifier.size() < 7)
        return 0;
    const std::u32string rest = detail::toUtf32(identifier.substr(7));
    std::size_t end = 0;
    // Takes the leading run of points and numeric characters: "gemini-2.5-flash" leaves
    // "2.5-flash", and the scan stops at the hyphen with "2.5". A name without a readable number
    // counts as 0 and so sorts behind the numbered ones.
    while (end < rest.size()
           && (rest[end] == U'.' || u_getNumericValue(static_cast<UChar32>(rest[end])) != U_NO_NUMERIC_VALUE))
        ++end;
    return detail::decimalValue(detail::toUtf8(std::u32string_view(rest).substr(0, end))).value_or(0);
}

int rankOf(std::string_view identifier)
{
    // Lower is better. "lite" weighs more than "preview" or "exp", so a full preview model (1)
    // goes before a finished lite one (2), and a lite preview (3) comes last.
    return (contains(identifier, "lite") ? 2 : 0)
        + (contains(identifier, "preview") || contains(identifier, "exp") ? 1 : 0);
}

std::optional<std::string> usableModel(const json& model)
{
    const auto name = stringMember(model, "name");
    const json* methods = arrayOf(model, "supportedGenerationMethods", &json::is_string);
    if (!name || !methods || std::find(methods->begin(), methods->end(), "generateContent") == methods->end())
        return std::nullopt;
    // The prefix has to go first, because the next test wants "gemini-" at the very start.
    std::string identifier = detail::replacedAll(*name, kModelPrefix, "");
    if (identifier.rfind("gemini-", 0) != 0 || !contains(identifier, "flash"))
        return std::nullopt;
    // The words match anywhere in the name, so a new entry in the list also rules out names that
    // merely contain it.
    for (std::string_view word : kExcludedWords)
        if (contains(identifier, word))
            return std::nullopt;
    return identifier;
}

} // namespace

bool APIError::retryable() const
{
    switch (status) {
    case 404:
    case 429:
    case 500:
    case 503:
        return true;
    case 400:
        // A 400 normally means that the same request would fail again; only one whose text
        // mentions search, in any letter case, may pass without grounding. This relies on `raw`
        // having been filled in.
        return contains(detail::lowercased(raw), "search");
    default:
        return false;
    }
}

ServiceRequest answerRequest(std::string_view query, std::string_view key, std::string_view model, bool grounded)
{
    // json::array is spelled out because nlohmann turns a braced list of name and value pairs into
    // an object, while the service expects lists here, even with one element.
    json body = {
        {"systemInstruction", {{"parts", json::array({{{"text", std::string(kSystemInstruction)}}})}}},
        {"contents", json::array({{{"role", "user"}, {"parts", json::array({{{"text", std::string(query)}}})}}})},
        {"generationConfig", {{"maxOutputTokens", kMaxOutputTokens}, {"temperature", kTemperature}}},
    };
    // The empty object switches the search tool on with its default settings; without it the
    // answer carries no request for web sources.
    if (grounded)
        body["tools"] = json::array({{{"google_search", json::object()}}});

    ServiceRequest request;
    request.method = "POST";
    request.path =
        "/v1beta/models/" + servicePathSegment(model).value_or(std::string(kDefaultModel)) + ":streamGenerateContent";
    // Asks for the stream as server-sent events, whose payloads parseEvent reads.
    request.query = {{"alt", "sse"}};
    request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", std::string(key)}};
    // A query that is not UTF-8 is sent with U+FFFD in place of the bad bytes.
    request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    request.timeoutSeconds = kAnswerTimeoutSeconds;
    return request;
}

ServiceRequest modelListRequest(std::string_view key)
{
    ServiceRequest request;
    request.path = "/v1beta/models";
    request.query = {{"pageSize", std::to_string(kModelPageSize)}};
    request.headers = {{"x-goog-api-key", std::string(key)}};
    request.timeoutSeconds = kModelListTimeoutSeconds;
    return request;
}

Chunk parse(const json& event)
{
    Chunk chunk;
    const json* candidates = objectArray(event, "candidates");
    // An event without candidates is not an error; it gives an empty piece that adds nothing to
    // the answer.
    if (!candidates || candidates->empty())
        return chunk;
    // Only the first candidate is read; others would be alternative answers, not a continuation.
    const json& candidate = candidates->front();

    if (const json* content = member(candidate, "content"))
        if (const json* parts = objectArray(*content, "parts"))
            for (const json& part : *parts)
                if (const auto text = stringMember(part, "text"))
                    chunk.text += *text;

    if (const json* grounding = member(candidate, "groundingMetadata")) {
        if (const json* chunks = objectArray(*grounding, "groundingChunks")) {
            for (const json& source : *chunks) {
                const json* web = member(source, "web");
                const auto uri = web ? stringMember(*web, "uri") : std::nullopt;
                const auto link = uri ? webLink(*uri) : std::nullopt;
                // A source without a usable web link is left out, and the rest of the piece is
                // kept.
                if (!link)
                    continue;
                std::string title;
                if (auto named = stringMember(*web, "title"))
                    title = std::move(*named);
                else if (title = linkHost(*link); title.empty())
                    title = "Source";
                chunk.sources.push_back({std::move(title), *link});
            }
        }
    }
    return chunk;
}

std::optional<Chunk> parseEvent(std::string_view payload)
{
    const json event = parsed(payload);
    // Keeps two cases apart: a payload that is no JSON object gives nothing, while an object
    // without an answer gives an empty Chunk.
    if (event.is_discarded() || !event.is_object())
        return std::nullopt;
    return parse(event);
}

std::optional<std::string> googleMessage(std::string_view body)
{
    const json answer = parsed(body);
    if (answer.is_discarded())
        return std::nullopt;
    const json* error = member(answer, "error");
    return error ? stringMember(*error, "message") : std::nullopt;
}

std::string errorMessage(int status, std::string_view body)
{
    // The order matters: these statuses get a fixed sentence even if the body has a message. After
    // them the service's own words win, except for a 400 that speaks of the API key. A 401 or 403
    // is put down to the key only when the body explains nothing.
    if (status == 404)
        return kNotAvailable;
    if (status == 429)
        return kNoQuota;
    if (status == 500 || status == 503)
        return kOverloaded;
    if (const auto service = googleMessage(body)) {
        if (status == 400 && contains(detail::lowercased(*service), "api key"))
            return kKeyRefused;
        return *service;
    }
    if (status == 401 || status == 403)
        return kKeyRefused;
    return generic(status);
}

APIError apiError(int status, std::string_view body, std::string_view key)
{
    APIError error;
    error.status = status;
    error.message = detail::withoutSecret(errorMessage(status, body), key);
    // Keeps the service's wording even where the message is a fixed sentence, since retryable()
    // searches it and a suggested model may be named in it.
    error.raw = detail::withoutSecret(googleMessage(body).value_or(detail::firstCharacters(body, kRawLength)), key);
    return error;
}

std::optional<std::string> suggestedModel(std::string_view text)
{
    // The pattern allows points within a name, so it also takes the full stop of a sentence:
    // "models/gemini-2.5-flash." matches whole, and the trim below removes the last point.
    static const detail::Regex pattern(R"(models/(gemini-[A-Za-z0-9.\-]+))");
    const auto groups = pattern.firstMatch(text);
    if (!groups)
        return std::nullopt;
    const std::string& match = groups->front();
    std::string model = detail::trimmed(std::string_view(match).substr(kModelPrefix.size()), U".-");
    if (model.empty())
        return std::nullopt;
    return model;
}

std::vector<std::string> readModelList(std::string_view body)
{
    std::vector<std::string> identifiers;
    const json answer = parsed(body);
    if (answer.is_discarded() || !answer.is_object())
        return identifiers;
    const json* models = objectArray(answer, "models");
    if (!models)
        return identifiers;
    for (const json& model : *models)
        if (auto identifier = usableModel(model))
            identifiers.push_back(std::move(*identifier));

    // Version decides before rank, so "gemini-2.5-flash-lite" goes ahead of "gemini-2.0-flash".
    // Equal ranks prefer the shorter name, and full ties keep the service's order because the sort
    // is stable.
    std::stable_sort(identifiers.begin(), identifiers.end(), [](const std::string& a, const std::string& b) {
        const double versionA = versionOf(a);
        const double versionB = versionOf(b);
        if (versionA != versionB)
            return versionA > versionB;
        const int rankA = rankOf(a);
        const int rankB = rankOf(b);
        if (rankA == rankB)
            return detail::characterCount(a) < detail::characterCount(b);
        return rankA < rankB;
    });

    std::vector<std::string> out;
    std::set<std::string> seen;
    for (std::string& identifier : identifiers) {
        if (out.size() == kModelListLength)
            break;
        // insert copies the name before it is moved on. Repeats are dropped here, before they can
        // use up one of the places in the list.
        if (seen.insert(identifier).second)
            out.push_back(std::move(identifier));
    }
    return out;
}

bool ErrorBody::feed(std::string_view bytes)
{
    for (char c : bytes) {
        // Once full, later bytes are ignored, even over further calls.
        if (m_full)
            return false;
        if (c == '\n' || c == '\r') {
            // The body is read line by line, so enough is judged at the end of a line.
            m_full = m_characters >= kErrorBodyLimit;
            continue;
        }
        if (m_text.size() >= kErrorBodyBytes) {
            m_full = true;
            continue;
        }
        m_text += c;
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // passed over, so a two-byte letter counts once.
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++m_characters;
    }
    return !m_full;
}

std::string ErrorBody::text() const
{
    return m_text;
}

std::optional<std::vector<std::string>> ModelCache::get() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can use it while other threads call offer.
    return m_models;
}

void ModelCache::offer(const std::vector<std::string>& models)
{
    std::lock_guard lock(m_mutex);
    // When two runs have both fetched a list, the first to arrive stays and the second is ignored.
    // An empty list is not stored, so that a failed read does not block a later good one.
    if (!m_models && !models.empty())
        m_models = models;
}

} // namespace NotchCore::GeminiSearch
