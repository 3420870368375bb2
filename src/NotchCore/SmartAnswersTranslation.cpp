/*
 * Recognises questions such as "how do you say good morning in french", builds the parameters of a
 * translation call and reads its JSON reply. translationRequest strips opening phrases, splits off
 * the languages with two patterns and resolves them through languageCode, which tries a small
 * fixed table before ICU's English names. The optional source it yields is used twice:
 * translateQuery sends it, and parseTranslation falls back on it when the reply names no language.
 */
#include "NotchCore/JsonDepth.h"
#include "NotchCore/SearchText.h"
#include "NotchCore/SmartAnswers.h"
#include "NotchCore/UnicodeText.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include <unordered_map>

namespace NotchCore::SmartAnswers {

namespace {

using detail::wordCount;

struct Prefix {
    // Must be lower case, since startsWithIgnoringCase folds just the query's side. The trailing
    // space keeps "translated" from matching "translate ".
    std::string_view text;
    bool explicitRequest;
};

// "translate", "how do you say" and "how to say" ask for a translation outright;
// "what is" may just as well start any other question.
constexpr Prefix kPrefixes[] = {
    {"translate ", true}, {"how do you say ", true}, {"how to say ", true}, {"what is ", false}, {"what's ", false},
};

// "what is good morning in french" leaves two words and passes; a five-word phrase needs an
// explicit prefix or a named source language.
constexpr std::size_t kMaxImplicitWords = 4;

// Folds A to Z only and compares byte by byte, so a match spans exactly lowerPrefix.size() bytes.
// translationRequest relies on that when it erases the prefix.
bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i])
            return false;
    }
    return true;
}

std::string trimmedQuotes(std::string_view text)
{
    return detail::trimmed(text, U"\"'\u201C\u201D\u2018\u2019 ");
}

// Looked up before isoLanguages, so "chinese" gives "zh-CN" and not ICU's plain "zh".
const std::unordered_map<std::string, std::string>& extraLanguages()
{
    static const std::unordered_map<std::string, std::string> names = {
        {"chinese", "zh-CN"}, {"mandarin", "zh-CN"}, {"farsi", "fa"}, {"filipino", "tl"}, {"tagalog", "tl"},
    };
    return names;
}

// English name (lower case) to two-letter ISO 639 code; the first code in ICU's order
// wins a shared name.
const std::unordered_map<std::string, std::string>& isoLanguages()
{
    static const std::unordered_map<std::string, std::string> names = [] {
        std::unordered_map<std::string, std::string> map;
        // ICU's list ends with a null pointer and also holds three-letter codes, which are
        // skipped.
        for (const char* const* code = icu::Locale::getISOLanguages(); *code; ++code) {
            const std::string_view iso(*code);
            if (iso.size() != 2)
                continue;
            icu::UnicodeString display;
            icu::Locale(*code).getDisplayLanguage(icu::Locale::getEnglish(), display);
            std::string name;
            display.toUTF8String(name);
            name = detail::lowercased(name);
            // ICU names a language it has no name for by its code.
            if (name.empty() || name == iso)
                continue;
            map.emplace(std::move(name), iso);
        }
        return map;
    }();
    return names;
}

} // namespace

std::optional<std::string> languageCode(std::string_view name)
{
    const std::string key = detail::trimmed(detail::lowercased(name), U" \t");
    if (const auto found = extraLanguages().find(key); found != extraLanguages().end())
        return found->second;
    if (const auto found = isoLanguages().find(key); found != isoLanguages().end())
        return found->second;
    return std::nullopt;
}

std::optional<TranslationRequest> translationRequest(std::string_view query)
{
    static const detail::Regex withSource("^(.+) from ([a-z ]+?) (?:to|into) ([a-z ]+)$", true);
    static const detail::Regex targetOnly("^(.+) (?:in|to|into) ([a-z ]+)$", true);

    std::string text = detail::trimmed(detail::trimmedWhitespace(query), U"?");
    bool explicitRequest = false;
    // Each prefix is tried once, in table order, on what the earlier ones left: "translate what is
    // love to french" loses both openings and stays explicit.
    for (const Prefix& prefix : kPrefixes) {
        if (startsWithIgnoringCase(text, prefix.text)) {
            text.erase(0, prefix.text.size());
            explicitRequest = explicitRequest || prefix.explicitRequest;
        }
    }

    // Tried first because targetOnly would match as well and take "hello from english" as the
    // phrase. An unknown language falls through: in "a letter from home to french", "home" is no
    // language, so the whole "a letter from home" becomes the phrase.
    if (const auto groups = withSource.firstMatch(text); groups && groups->size() == 4) {
        auto source = languageCode((*groups)[2]);
        auto target = languageCode((*groups)[3]);
        if (source && target)
            return TranslationRequest{trimmedQuotes((*groups)[1]), std::move(source), std::move(*target)};
    }

    const auto groups = targetOnly.firstMatch(text);
    if (!groups || groups->size() != 3)
        return std::nullopt;
    auto target = languageCode((*groups)[2]);
    if (!target)
        return std::nullopt;
    std::string phrase = trimmedQuotes((*groups)[1]);
    // The pattern guarantees at least one character, but a phrase made of nothing but quotes is
    // empty once trimmed.
    if (phrase.empty())
        return std::nullopt;
    // A long sentence that merely ends in "in <language>" is no request, unless it said so.
    if (!explicitRequest && wordCount(phrase) > kMaxImplicitWords)
        return std::nullopt;
    return TranslationRequest{std::move(phrase), std::nullopt, std::move(*target)};
}

// An absent source is sent as "auto". The values are raw text, not percent-encoded.
std::vector<std::pair<std::string, std::string>>
translateQuery(std::string_view text, const std::optional<std::string>& source, std::string_view target)
{
    return {
        {"client", "gtx"}, {"sl", source.value_or("auto")}, {"tl", std::string(target)},
        {"dt", "t"},       {"q", std::string(text)},
    };
}

std::optional<Translation> parseTranslation(std::string_view body, const std::optional<std::string>& requestedSource)
{
    const auto json = parseJson(body);
    if (json.is_discarded() || !json.is_array() || json.empty() || !json[0].is_array())
        return std::nullopt;
    std::string text;
    // The text comes in pieces: [[["Bonjour "],["monde"]],null,"en"] gives "Bonjour monde" with
    // source "en". Pieces that do not start with a string are skipped.
    for (const auto& segment : json[0]) {
        if (segment.is_array() && !segment.empty() && segment[0].is_string())
            text += segment[0].get_ref<const std::string&>();
    }
    if (text.empty())
        return std::nullopt;
    // The size test must come first, because indexing a const array past its end is undefined. A
    // language named in the reply wins over the requested one, and "en" is the last resort.
    std::string source =
        json.size() > 2 && json[2].is_string() ? json[2].get<std::string>() : requestedSource.value_or("en");
    return Translation{std::move(text), std::move(source)};
}

} // namespace NotchCore::SmartAnswers
