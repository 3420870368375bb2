#pragma once

#include "NotchCore/AnswerRecords.h"
#include "NotchCore/ServiceRequest.h"

#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// The network-free rules of the two keyless answers: the dictionary and the
/// encyclopedia. Pure functions, callable from any thread; none throws. The sender reads
/// a body only when its status is exactly 200 (anything else gives no answer) and gives
/// up after the request's time-out.
namespace InstantAnswers {

/// The User-Agent both services are sent.
inline constexpr std::string_view kUserAgent = "Quillmere/0.2 (Linux notch app)";
/// Seconds each request may take.
inline constexpr double kTimeoutSeconds = 6;
/// A cut extract stops at the first sentence that takes it past this many characters.
inline constexpr std::size_t kExtractLength = 320;

// Dictionary

/// The lower-case word or short phrase a query asks about ("define serendipity",
/// "what does ephemeral mean", a single bare word), or nothing.
std::optional<std::string> dictionaryWord(std::string_view query);

/// The dictionary request for `word`; nothing when the word cannot be one path segment.
std::optional<ServiceRequest> dictionaryRequest(std::string_view word);

/// The entry in a dictionary answer body: the "-us" recording first, one sense per part
/// of speech, at most three. Nothing when the body has no usable definition.
std::optional<DictEntry> readDictionary(std::string_view body, std::string_view lookedUpWord);

// Encyclopedia

/// The page search for `query` (its best page only).
ServiceRequest pageSearchRequest(std::string_view query);

/// The key of the page a page search found, or nothing.
std::optional<std::string> readPageSearch(std::string_view body);

/// The summary request of a page key; nothing when the key cannot be one path segment
/// ("", ".", ".."), so a key never reaches another path.
std::optional<ServiceRequest> summaryRequest(std::string_view pageKey);

/// The path of a page's article, opened in the browser; nothing as for summaryRequest().
std::optional<std::string> pageLinkPath(std::string_view pageKey);

/// The summary in a page-summary body. `encyclopediaBase` is the service's base address
/// (without a trailing "/"), under which the article link is made when the body has no
/// usable one. Nothing for a disambiguation page, an empty extract or an unusable body.
std::optional<WikiSummary> readSummary(std::string_view body, std::string_view pageKey,
                                       std::string_view encyclopediaBase);

/// `extract` cut to whole sentences: every sentence up to and including the one that
/// first takes it past kExtractLength characters.
std::string shorten(std::string_view extract);

} // namespace InstantAnswers

} // namespace NotchCore
