#pragma once

#include "NotchCore/MediaRecords.h"
#include "NotchCore/WebAddress.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Which web pages are media pages, and how a media tab becomes a now-playing item. Pure
// functions, callable from any thread.
namespace NotchCore::MediaSources {

/// The service of a media page: its name (the item's artist) and the kind of its media.
struct SiteMatch {
    std::string name;
    MediaKind kind = MediaKind::video;

    friend bool operator==(const SiteMatch&, const SiteMatch&) = default;
};

/// The origins of the two image services that give video pages their pictures; a local
/// server stands in for them in tests.
struct ThumbnailHosts {
    std::string youTube = "https://i.ytimg.com";
    std::string twitch = "https://static-cdn.jtvnw.net";
};

/// Cut from the end of a tab title, each tested once, in this order.
inline constexpr std::array<std::string_view, 12> kTabTitleSuffixes = {
    " - YouTube Music", " - YouTube", " - Twitch", " | Netflix", " - Netflix", " | Prime Video",
    " | Disney+", " | Max", " - Apple TV+", " | Hulu", " on Vimeo", " | Spotify",
};

/// Titles of a streaming service's own pages: a film page titled so gets no search term.
inline constexpr std::array<std::string_view, 5> kGenericMovieTitles = {
    "Netflix", "Prime Video", "Disney+", "Max", "Hulu",
};

/// The service of a media page, or nothing for any other address (also one without a
/// host). Hosts are compared as written, after every "www." is taken out of them.
std::optional<SiteMatch> site(const WebAddress& address);

/// The item of a media tab; `match` is what site() gave for the same address.
MediaItem item(const WebAddress& address, std::string_view tabTitle, const SiteMatch& match,
               std::string_view bundleID, bool playing, const ThumbnailHosts& hosts = {});

/// The id of a YouTube video in its address (short link, shorts, live or a "v" query
/// item), or nothing.
std::optional<std::string> youTubeID(const WebAddress& address);

} // namespace NotchCore::MediaSources
