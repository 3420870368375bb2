/*
 * Builds the search request, reads the service's reply and puts one key fact of the answer in
 * bold. The caller sends what request() returns, then hands the status and body to read() along
 * with the same query and key. A 200 becomes a Result whose answer has passed through emphasise();
 * other statuses become an APIError with a user message and a log line. No state is kept between
 * calls.
 */
#include "NotchCore/TavilySearch.h"
#include "NotchCore/AnswerText.h"
#include "NotchCore/JsonDepth.h"
#include "NotchCore/JsonText.h"
#include "NotchCore/UnicodeText.h"
#include "NotchCore/WebLink.h"

#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <set>

namespace NotchCore::TavilySearch {

namespace {

using detail::fromUtf8;
using detail::member;
using detail::stringMember;
using detail::toStd;
using nlohmann::json;

constexpr int kMaxResults = 5;

// A number with its unit or percent sign; then a run of capitalised words that "of",
// "the", "de", "du" or "and" may join.
constexpr std::string_view kNumberPattern = R"(\d[\d,.]*\s?(%|[a-zA-Z]+)?)";
// Each word needs a capital and at least one more character, so a lone "A" does not match, while
// "Bank of England" matches as one name.
constexpr std::string_view kNamePattern =
    "(?:[A-Z][\\w'\u2019\\-]+)(?:\\s+(?:of|the|de|du|and)?\\s*[A-Z][\\w'\u2019\\-]+)*";

// A piece of the searched text; `start` counts UTF-16 units, as ICU does, not bytes of the UTF-8
// original.
struct Match {
    std::string text;
    int32_t start;
};

std::vector<Match> matches(std::string_view pattern, const icu::UnicodeString& text)
{
    std::vector<Match> out;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(fromUtf8(pattern), 0, where, status));
    if (U_FAILURE(status))
        return out;
    // The matcher refers to both the pattern and `text` without copying them. It is declared after
    // the pattern so that it is destroyed first.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
    if (U_FAILURE(status))
        return out;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        out.push_back({toStd(matcher->group(status)), start});
        if (U_FAILURE(status))
            break;
    }
    return out;
}

std::string firstSentence(std::string_view text)
{
    // Works on whole code points, so that line breaks outside ASCII are recognised too. The mark
    // that ends the sentence is left out; without one the whole text is returned.
    const std::u32string chars = detail::toUtf32(text);
    std::size_t end = 0;
    while (end < chars.size() && chars[end] != U'.' && !detail::isLineBreak(chars[end]))
        ++end;
    return detail::toUtf8(std::u32string_view(chars).substr(0, end));
}

std::set<std::string> queryWords(std::string_view query)
{
    std::set<std::string> words;
    const std::string lower = detail::lowercased(query);
    std::size_t start = 0;
    while (start <= lower.size()) {
        // The last word has no space after it, so npos is cut down to the length; `start` then
        // passes the end and the loop stops. Doubled spaces give no empty word.
        const auto end = std::min(lower.find(' ', start), lower.size());
        if (end > start)
            words.insert(lower.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::vector<AnswerSource> sourcesOf(const json& answer)
{
    std::vector<AnswerSource> out;
    const json* results = member(answer, "results");
    if (!results || !results->is_array())
        return out;
    // A single entry that is not an object empties the whole list. This is checked before anything
    // is added, so no partial list comes out.
    for (const json& result : *results)
        if (!result.is_object())
            return out;
    for (const json& result : *results) {
        const auto url = stringMember(result, "url");
        const auto link = url ? webLink(*url) : std::nullopt;
        // Unlike a malformed entry, one without a usable address is only skipped, and the rest
        // still count.
        if (!link)
            continue;
        out.push_back({detail::replacedAll(linkHost(*link), "www.", ""), *link});
    }
    return out;
}

std::optional<std::string> imageOf(const json& answer)
{
    const json* images = member(answer, "images");
    if (!images || !images->is_array())
        return std::nullopt;
    // An image may be a plain string or an object with a "url"; the first one that webLink()
    // accepts wins.
    for (const json& image : *images) {
        std::optional<std::string> url;
        if (image.is_string())
            url = image.get<std::string>();
        else
            url = stringMember(image, "url");
        if (url)
            if (auto link = webLink(*url))
                return link;
    }
    return std::nullopt;
}

// The service's own words come either as "detail": {"error": "..."} or as "detail": "..."; both
// forms are read, anything else counts as no message.
std::optional<std::string> serviceMessage(const json& answer)
{
    const json* detail = member(answer, "detail");
    if (!detail)
        return std::nullopt;
    if (detail->is_object())
        return stringMember(*detail, "error");
    if (detail->is_string())
        return detail->get<std::string>();
    return std::nullopt;
}

std::string refusalMessage(int status, const std::optional<std::string>& service)
{
    // The order matters: these statuses and the key refusals keep their fixed sentences even when
    // the service sent its own text, which then reaches only the log line. A 500 without any text
    // ends in "(HTTP 500)".
    if (status == 429 || status == 432 || status == 433)
        return "Your Tavily searches for this month are used up. Press ↩ again for Google.";
    if (status == 401 || status == 403)
        return "That Tavily API key wasn't accepted. Check it in Settings ▸ Quick search.";
    if (service)
        return *service;
    return "Tavily couldn't answer (HTTP " + std::to_string(status) + "). Press ↩ again for Google.";
}

} // namespace

ServiceRequest request(std::string_view query, std::string_view key)
{
    // The JSON library reads a list of pairs that each begin with a string as an object, so this
    // becomes {"query": ..., "search_depth": ...}.
    const json body = {
        {"query", std::string(query)}, {"search_depth", "basic"},    {"include_answer", "advanced"},
        {"include_images", true},      {"max_results", kMaxResults},
    };
    ServiceRequest out;
    out.method = "POST";
    out.path = "/search";
    out.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + std::string(key)}};
    // A query that is not UTF-8 is sent with U+FFFD in place of the bad bytes.
    out.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    out.timeoutSeconds = kTimeoutSeconds;
    return out;
}

std::variant<Result, APIError> read(int status, std::string_view body, std::string_view query, std::string_view key)
{
    json answer = parseJson(body);
    // An unreadable body is treated as an empty object, so the lookups below simply find nothing:
    // a 200 then gives an empty Result, another status a message made from its number alone.
    if (answer.is_discarded() || !answer.is_object())
        answer = json::object();

    if (status == 200) {
        Result result;
        // Trimmed before the bold is set, because emphasise() takes position 0 for the opening of
        // the sentence.
        result.answer = emphasise(detail::trimmedWhitespace(stringMember(answer, "answer").value_or("")), query);
        result.sources = sourcesOf(answer);
        result.image = imageOf(answer);
        return result;
    }

    const std::optional<std::string> service = serviceMessage(answer);
    APIError error;
    error.status = status;
    // The service's text can end up in both strings, so the key is removed from each of them.
    error.message = detail::withoutSecret(refusalMessage(status, service), key);
    error.logLine = detail::withoutSecret("Tavily HTTP " + std::to_string(status) + ": " + service.value_or(""), key);
    return error;
}

std::string emphasise(std::string_view text, std::string_view query)
{
    if (text.find("**") != std::string_view::npos)
        return std::string(text);
    const icu::UnicodeString sentence = fromUtf8(firstSentence(text));
    const std::set<std::string> words = queryWords(query);
    // Numbers are tried to the end before any name: "The Eiffel Tower is 330 metres tall" becomes
    // "The Eiffel Tower is **330 metres** tall".
    for (std::string_view pattern : {kNumberPattern, kNamePattern}) {
        const bool namePattern = pattern == kNamePattern;
        for (const Match& match : matches(pattern, sentence)) {
            // The number pattern may take in a space with no unit after it, as in "42 (", and that
            // space must stay outside the asterisks.
            const std::string fact = detail::trimmed(match.text, &detail::isBlank);
            // Lone digits are too short to mark. The query's words are stored in lower case, so
            // the fact is lowered before the lookup.
            if (detail::characterCount(fact) < 2 || words.count(detail::lowercased(fact)))
                continue;
            // A sentence's first word is capitalised whether or not it is a name, so it proves
            // nothing; a number may stand there.
            if (namePattern && match.start == 0)
                continue;
            // The match position counts UTF-16 units of the sentence, not bytes of `text`, so the
            // fact is searched for again here.
            const auto at = text.find(fact);
            if (at == std::string_view::npos)
                continue;
            std::string out(text.substr(0, at));
            out += "**" + fact + "**";
            out += text.substr(at + fact.size());
            return out;
        }
    }
    return std::string(text);
}

} // namespace NotchCore::TavilySearch
