#pragma once

#include "NotchCore/MediaRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rules of the cover-image search in the public music and film catalogue: which
// catalogues are asked for a kind, the request, and reading the answer. Pure functions.
namespace NotchCore::ArtworkSearch {

/// The catalogue's search path (GET, answers JSON).
inline constexpr std::string_view kPath = "/search";

/// The kind's case name, "|" and the term unchanged: one entry of the lookup cache.
std::string cacheKey(MediaKind kind, std::string_view term);

/// The catalogues asked, in order: a movie is looked for among films, then series; music
/// and video among music.
std::vector<std::string_view> mediaTypes(MediaKind kind);

/// The query items of one request, in order: term, media and a limit of one result.
std::vector<std::pair<std::string, std::string>> query(std::string_view term, std::string_view mediaType);

/// The cover address in one answer body (whatever its status): the first result's
/// 100-pixel artwork, rewritten to a 600 × 600 cover, or a 400 × 600 poster for a movie.
/// Nothing when the body holds no such result.
std::optional<std::string> readReply(std::string_view body, MediaKind kind);

} // namespace NotchCore::ArtworkSearch
