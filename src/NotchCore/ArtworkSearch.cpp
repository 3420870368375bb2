/*
 * Builds the catalogue lookups for a cover and extracts its address from the JSON reply. The kind
 * decides which media types to ask for and which picture size to request. Reading is strict: a
 * reply of an unexpected shape gives nothing instead of an exception.
 */
#include "NotchCore/ArtworkSearch.h"

#include "NotchCore/JsonDepth.h"

#include <nlohmann/json.hpp>

namespace NotchCore::ArtworkSearch {

std::string cacheKey(MediaKind kind, std::string_view term)
{
    return std::string(toString(kind)) + "|" + std::string(term);
}

std::vector<std::string_view> mediaTypes(MediaKind kind)
{
    if (kind == MediaKind::movie)
        return {"movie", "tvShow"};
    return {"music"};
}

std::vector<std::pair<std::string, std::string>> query(std::string_view term, std::string_view mediaType)
{
    return {{"term", std::string(term)}, {"media", std::string(mediaType)}, {"limit", "1"}};
}

std::optional<std::string> readReply(std::string_view body, MediaKind kind)
{
    const nlohmann::json json = parseJson(body);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto results = json.find("results");
    if (results == json.end() || !results->is_array() || results->empty())
        return std::nullopt;
    // Only the first result is used, yet one entry that is not an object rejects the whole reply.
    for (const auto& result : *results)
        if (!result.is_object())
            return std::nullopt;
    const auto art = results->front().find("artworkUrl100");
    if (art == results->front().end() || !art->is_string())
        return std::nullopt;
    std::string address = art->get<std::string>();
    const std::string_view small = "100x100bb";
    const std::string_view large = kind == MediaKind::movie ? "400x600bb" : "600x600bb";
    // Searching resumes behind the inserted text, so a replacement is not scanned again. An
    // address without the size mark is returned unchanged.
    for (std::size_t at = address.find(small); at != std::string::npos; at = address.find(small, at + large.size()))
        address.replace(at, small.size(), large);
    if (address.empty())
        return std::nullopt;
    return address;
}

} // namespace NotchCore::ArtworkSearch
