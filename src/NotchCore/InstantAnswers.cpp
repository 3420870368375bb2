/*
 * Builds the requests for a dictionary and an encyclopedia and reads their replies; nothing here
 * sends anything or keeps state. For a definition, the query is reduced to a word, the word
 * becomes a request, and the reply becomes an entry. For a summary, a page search yields a page
 * key, which is needed both for the summary request and for reading its reply. An empty optional
 * means that the query does not fit or that the reply holds nothing usable.
 */
#include "NotchCore/InstantAnswers.h"
#include "NotchCore/AnswerText.h"
#include "NotchCore/JsonDepth.h"
#include "NotchCore/JsonText.h"
#include "NotchCore/SearchText.h"
#include "NotchCore/UnicodeText.h"
#include "NotchCore/WebLink.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include <set>

namespace NotchCore::InstantAnswers {

namespace {

using detail::member;
using detail::stringMember;
using detail::wordCount;
using nlohmann::json;

// Tried in this order; only the first that matches is removed.
constexpr std::string_view kPrefixes[] = {
    "define ",           "definition of ",        "meaning of ", "what does ",        "what is the meaning of ",
    "how to pronounce ", "how do you pronounce ", "pronounce ",  "pronunciation of ", "synonym for ",
    "synonyms for ",
};
// The space in front, like the one that ends each prefix, limits the match to whole words: the
// query "meaning" alone is left as it is.
constexpr std::string_view kSuffixes[] = {" meaning", " definition", " mean", " pronunciation", " define"};

constexpr std::size_t kMaxWordLength = 40;
constexpr std::size_t kMaxExplicitWords = 3;
constexpr std::size_t kMaxSenses = 3;

constexpr std::string_view kDictionaryPath = "/api/v2/entries/en/";
constexpr std::string_view kPageSearchPath = "/w/rest.php/v1/search/page";
constexpr std::string_view kSummaryPath = "/api/rest_v1/page/summary/";
constexpr std::string_view kArticlePath = "/wiki/";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The size test keeps the unsigned subtraction from wrapping when the text is shorter than the
// suffix.
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Letters are judged by the first code point, so combining marks after it do not matter. Digits
// fail, which rules out "mp3".
bool isWordCharacter(const std::u32string& character)
{
    if (character.empty())
        return false;
    if (u_isUAlphabetic(static_cast<UChar32>(character.front())))
        return true;
    return character == U"-" || character == U"'" || character == U" ";
}

ServiceRequest get(std::string path)
{
    ServiceRequest request;
    request.path = std::move(path);
    request.headers = {{"User-Agent", std::string(kUserAgent)}};
    request.timeoutSeconds = kTimeoutSeconds;
    return request;
}

// Callers have to test is_discarded() before they read the result.
json parsed(std::string_view body)
{
    return parseJson(body);
}

// An array whose every element is an object, as the services send their lists.
const json* objectArray(const json& object, const char* name)
{
    // A single element of another type voids the whole list. An empty array is returned as it is,
    // so callers that take front() must check for it. The pointer leads into `object` and is valid
    // only as long as that is.
    const json* value = member(object, name);
    if (!value || !value->is_array())
        return nullptr;
    for (const json& element : *value)
        if (!element.is_object())
            return nullptr;
    return value;
}

// Prefers the first recording with "-us" in its file name, then the first of all. Only the last
// path component is searched, so a match elsewhere in the address does not count. Addresses
// webLink() refuses are left out.
std::optional<std::string> chooseAudio(const std::vector<const json*>& phonetics)
{
    std::vector<std::string> recordings;
    for (const json* phonetic : phonetics) {
        const auto audio = stringMember(*phonetic, "audio");
        if (!audio || audio->empty())
            continue;
        if (auto link = webLink(*audio))
            recordings.push_back(std::move(*link));
    }
    for (const std::string& recording : recordings)
        if (lastPathComponent(recording).find("-us") != std::string::npos)
            return recording;
    if (recordings.empty())
        return std::nullopt;
    return recordings.front();
}

// The first entry's own phonetic wins; otherwise the first non-empty text from the collected list
// is used.
std::optional<std::string> choosePhonetic(const json& firstEntry, const std::vector<const json*>& phonetics)
{
    if (auto phonetic = stringMember(firstEntry, "phonetic"); phonetic && !phonetic->empty())
        return phonetic;
    for (const json* item : phonetics)
        if (auto text = stringMember(*item, "text"); text && !text->empty())
            return text;
    return std::nullopt;
}

// Takes one sense per part of speech, in the order of the reply, and only the first definition of
// a meaning. Meanings without a part of speech share the empty name, so just one of them gets in.
std::vector<DictEntry::Sense> senses(const json& entries)
{
    std::vector<DictEntry::Sense> out;
    std::set<std::string> partsTaken;
    for (const json& entry : entries) {
        const json* meanings = objectArray(entry, "meanings");
        if (!meanings)
            continue;
        for (const json& meaning : *meanings) {
            std::string partOfSpeech = stringMember(meaning, "partOfSpeech").value_or("");
            const json* definitions = objectArray(meaning, "definitions");
            if (!definitions || definitions->empty())
                continue;
            const json& first = definitions->front();
            auto definition = stringMember(first, "definition");
            // A meaning without a definition does not claim its part of speech, so a later one can
            // still supply it.
            if (!definition || partsTaken.count(partOfSpeech))
                continue;
            // Must come before the next line, which moves the string away.
            partsTaken.insert(partOfSpeech);
            out.push_back({std::move(partOfSpeech), std::move(*definition), stringMember(first, "example")});
        }
    }
    return out;
}

} // namespace

// Lowercases and trims first so that the wording can match: "What does Ephemeral mean?" loses its
// "?", then the prefix "what does " and the suffix " mean", leaving "ephemeral". A prefix and a
// suffix may both be removed.
std::optional<std::string> dictionaryWord(std::string_view query)
{
    std::string text = detail::trimmedWhitespace(detail::lowercased(query));
    text = detail::trimmed(text, U"?!. ");
    bool explicitQuery = false;
    for (std::string_view prefix : kPrefixes) {
        if (startsWith(text, prefix)) {
            text.erase(0, prefix.size());
            explicitQuery = true;
            break;
        }
    }
    for (std::string_view suffix : kSuffixes) {
        if (endsWith(text, suffix)) {
            text.erase(text.size() - suffix.size());
            explicitQuery = true;
            break;
        }
    }
    // Quotes come off only now, because in a query such as define "cat" they show up at the start
    // once the prefix is gone.
    text = detail::trimmed(text, U"\"' ");
    if (text.empty())
        return std::nullopt;
    const std::vector<std::u32string> characters = detail::characters(text);
    if (characters.size() > kMaxWordLength)
        return std::nullopt;
    for (const std::u32string& character : characters)
        if (!isWordCharacter(character))
            return std::nullopt;
    const std::size_t words = wordCount(text);
    // Without a defining phrase only a single word qualifies, so "ice cream" gives nothing while
    // "define ice cream" does.
    if (explicitQuery ? words > kMaxExplicitWords : words != 1)
        return std::nullopt;
    return text;
}

std::optional<ServiceRequest> dictionaryRequest(std::string_view word)
{
    const auto segment = servicePathSegment(word);
    if (!segment)
        return std::nullopt;
    return get(std::string(kDictionaryPath) + *segment);
}

std::optional<DictEntry> readDictionary(std::string_view body, std::string_view lookedUpWord)
{
    const json entries = parsed(body);
    if (entries.is_discarded() || !entries.is_array() || entries.empty())
        return std::nullopt;
    for (const json& entry : entries)
        if (!entry.is_object())
            return std::nullopt;

    // These pointers lead into `entries`, which must stay alive and unchanged until the phonetic
    // and audio have been chosen.
    std::vector<const json*> phonetics;
    for (const json& entry : entries)
        if (const json* list = objectArray(entry, "phonetics"))
            for (const json& phonetic : *list)
                phonetics.push_back(&phonetic);

    std::vector<DictEntry::Sense> found = senses(entries);
    if (found.empty())
        return std::nullopt;
    // The cut follows the grouping, so the senses kept all differ in part of speech.
    if (found.size() > kMaxSenses)
        found.resize(kMaxSenses);

    DictEntry entry;
    entry.word = stringMember(entries.front(), "word").value_or(std::string(lookedUpWord));
    entry.phonetic = choosePhonetic(entries.front(), phonetics);
    entry.audio = chooseAudio(phonetics);
    entry.senses = std::move(found);
    return entry;
}

ServiceRequest pageSearchRequest(std::string_view query)
{
    ServiceRequest request = get(std::string(kPageSearchPath));
    // One result is enough, since readPageSearch() uses only the first page.
    request.query = {{"q", std::string(query)}, {"limit", "1"}};
    return request;
}

std::optional<std::string> readPageSearch(std::string_view body)
{
    const json answer = parsed(body);
    if (answer.is_discarded() || !answer.is_object())
        return std::nullopt;
    const json* pages = objectArray(answer, "pages");
    if (!pages || pages->empty())
        return std::nullopt;
    return stringMember(pages->front(), "key");
}

std::optional<ServiceRequest> summaryRequest(std::string_view pageKey)
{
    // The key has to fit into a single path segment; if servicePathSegment() refuses it, there is
    // no request.
    const auto segment = servicePathSegment(pageKey);
    if (!segment)
        return std::nullopt;
    return get(std::string(kSummaryPath) + *segment);
}

std::optional<std::string> pageLinkPath(std::string_view pageKey)
{
    const auto segment = servicePathSegment(pageKey);
    if (!segment)
        return std::nullopt;
    return std::string(kArticlePath) + *segment;
}

std::optional<WikiSummary> readSummary(std::string_view body, std::string_view pageKey,
                                       std::string_view encyclopediaBase)
{
    const json summary = parsed(body);
    if (summary.is_discarded() || !summary.is_object())
        return std::nullopt;
    // A missing type compares unequal and passes.
    if (stringMember(summary, "type") == "disambiguation")
        return std::nullopt;
    const auto extract = stringMember(summary, "extract");
    if (!extract || extract->empty())
        return std::nullopt;

    // The address in the reply is used if webLink() accepts it; otherwise one is built from the
    // base and the page key. A summary without a page address is not returned.
    std::optional<std::string> page;
    if (const json* urls = member(summary, "content_urls"))
        if (const json* desktop = member(*urls, "desktop"))
            if (const auto link = stringMember(*desktop, "page"))
                page = webLink(*link);
    if (!page) {
        const auto path = pageLinkPath(pageKey);
        if (!path)
            return std::nullopt;
        page = std::string(encyclopediaBase) + *path;
    }

    WikiSummary out;
    out.title = stringMember(summary, "title").value_or(std::string(pageKey));
    out.description = stringMember(summary, "description");
    out.extract = detail::trimmedWhitespace(shorten(*extract));
    // Tested again because an extract of white space alone is empty once trimmed.
    if (out.extract.empty())
        return std::nullopt;
    // The image is optional: a missing or refused address leaves it empty and the summary still
    // counts.
    if (const json* thumbnail = member(summary, "thumbnail"))
        if (const auto source = stringMember(*thumbnail, "source"))
            out.image = webLink(*source);
    out.page = std::move(*page);
    return out;
}

// Adds whole sentences and stops after the one that takes the total over the limit, so the result
// can be longer than kExtractLength. With a limit of 100, sentences of 60, 40 and 30 characters
// are all kept: 100 is not over, 130 is.
std::string shorten(std::string_view extract)
{
    std::string out;
    std::size_t length = 0;
    for (const std::string& sentence : detail::sentences(extract)) {
        out += sentence;
        length += detail::characterCount(sentence);
        if (length > kExtractLength)
            break;
    }
    return out;
}

} // namespace NotchCore::InstantAnswers
