/*
 * Recognises media sites from a page's address and builds the media item to show for the tab. An
 * address is first matched against a table of host and path rules, which yields a site name and a
 * media kind. That match is then passed back in with the same address and the tab's title, and the
 * site name picks the special handling for YouTube and Twitch, while the kind picks it for the
 * rest. Picture addresses are built from identifiers found in the page address, on hosts the
 * caller supplies.
 */
#include "NotchCore/WebMediaSites.h"

#include "NotchCore/MediaText.h"
#include "NotchCore/UnicodeText.h"

#include <algorithm>

namespace NotchCore::MediaSources {

namespace {

constexpr std::string_view kYouTubeMusic = "YouTube Music";
constexpr std::string_view kYouTube = "YouTube";
constexpr std::string_view kTwitch = "Twitch";
constexpr std::string_view kYouTubeShortLinkHost = "youtu.be";

enum class HostTest { is, endsWith };

enum class PathTest {
    any,
    videoPage,     // begins with "/watch", "/live" or "/shorts"
    oneName,       // the root and exactly one component
    watchPage,     // begins with "/watch"
    amazonVideo,   // contains "/gp/video"
};

// Both tests must hold for a rule to apply; a host that fits with a path that does not lets the
// search go on to later rules.
struct Rule {
    HostTest hostTest;
    std::string_view host;
    PathTest pathTest;
    std::string_view name; // empty: the host itself
    MediaKind kind;
};

// The first matching row wins, so an exact host must stand before a suffix that also covers it:
// "music.youtube.com" ends with "youtube.com", and its "/watch" pages would count as plain YouTube
// if the two rows were swapped.
constexpr std::array<Rule, 19> kRules = {{
    {HostTest::is, "music.youtube.com", PathTest::any, kYouTubeMusic, MediaKind::music},
    {HostTest::endsWith, "youtube.com", PathTest::videoPage, kYouTube, MediaKind::video},
    {HostTest::is, kYouTubeShortLinkHost, PathTest::any, kYouTube, MediaKind::video},
    {HostTest::endsWith, "twitch.tv", PathTest::oneName, kTwitch, MediaKind::video},
    {HostTest::endsWith, "netflix.com", PathTest::watchPage, "Netflix", MediaKind::movie},
    {HostTest::endsWith, "primevideo.com", PathTest::any, "Prime Video", MediaKind::movie},
    {HostTest::endsWith, "amazon.com", PathTest::amazonVideo, "Prime Video", MediaKind::movie},
    {HostTest::endsWith, "disneyplus.com", PathTest::any, "Disney+", MediaKind::movie},
    {HostTest::endsWith, "max.com", PathTest::any, "Max", MediaKind::movie},
    {HostTest::endsWith, "hbomax.com", PathTest::any, "Max", MediaKind::movie},
    {HostTest::endsWith, "tv.apple.com", PathTest::any, "Apple TV+", MediaKind::movie},
    {HostTest::endsWith, "hulu.com", PathTest::any, "Hulu", MediaKind::movie},
    {HostTest::is, "open.spotify.com", PathTest::any, "Spotify", MediaKind::music},
    {HostTest::endsWith, "soundcloud.com", PathTest::any, "SoundCloud", MediaKind::music},
    {HostTest::endsWith, "vimeo.com", PathTest::any, "Vimeo", MediaKind::video},
    {HostTest::endsWith, "tidal.com", PathTest::any, {}, MediaKind::music},
    {HostTest::endsWith, "deezer.com", PathTest::any, {}, MediaKind::music},
    {HostTest::is, "music.apple.com", PathTest::any, {}, MediaKind::music},
    {HostTest::is, "music.amazon.com", PathTest::any, {}, MediaKind::music},
}};

bool pathHolds(PathTest test, const WebAddress& address)
{
    const std::string& path = address.path;
    switch (test) {
    case PathTest::any: return true;
    case PathTest::videoPage:
        return path.starts_with("/watch") || path.starts_with("/live") || path.starts_with("/shorts");
    // The root counts as a component, so "/name" and "/name/" both give 2, while "/" gives 1 and
    // "/a/b" gives 3.
    case PathTest::oneName: return address.pathComponents().size() == 2;
    case PathTest::watchPage: return path.starts_with("/watch");
    case PathTest::amazonVideo: return path.find("/gp/video") != std::string::npos;
    }
    return false;
}

std::string cleanedTitle(std::string_view tabTitle)
{
    // Matches a bracketed number at the very start with the space after it, such as "(3) "; a
    // number further on in the title stays.
    static const detail::Replacer notificationCount(R"(^\(\d+\)\s*)");
    std::string title = notificationCount.replaceAll(tabTitle);
    // The loop does not stop at a match, so each suffix is tried on what the earlier ones left.
    for (std::string_view suffix : kTabTitleSuffixes)
        detail::cutSuffix(title, suffix);
    return title;
}

// Page addresses are outside text: each piece goes into the picture's path as one segment.
std::optional<std::string> youTubeThumbnail(const WebAddress& address, const ThumbnailHosts& hosts)
{
    const auto id = youTubeID(address);
    // Nothing comes back for a missing identifier and also for "." and "..", so no picture address
    // is built from them.
    const auto segment = id ? pathSegment(*id) : std::nullopt;
    if (!segment)
        return std::nullopt;
    return hosts.youTube + "/vi/" + *segment + "/mqdefault.jpg";
}

} // namespace

std::optional<SiteMatch> site(const WebAddress& address)
{
    // A missing host becomes empty text, which no rule matches.
    const std::string host = detail::replacedAll(address.host.value_or(std::string()), "www.", "");
    for (const Rule& rule : kRules) {
        const bool hostMatches = rule.hostTest == HostTest::is ? host == rule.host : host.ends_with(rule.host);
        if (hostMatches && pathHolds(rule.pathTest, address))
            return SiteMatch{rule.name.empty() ? host : std::string(rule.name), rule.kind};
    }
    return std::nullopt;
}

// Expects the match that site() gave for this same address, since the name decides how the address
// is read.
MediaItem item(const WebAddress& address, std::string_view tabTitle, const SiteMatch& match,
               std::string_view bundleID, bool playing, const ThumbnailHosts& hosts)
{
    MediaItem item;
    item.bundleID = std::string(bundleID);
    item.title = cleanedTitle(tabTitle);
    item.artist = match.name;
    item.playing = playing;
    item.kind = match.kind;

    if (match.name == kYouTube || match.name == kYouTubeMusic) {
        item.artURL = youTubeThumbnail(address, hosts);
        // Replaces the music kind that the site table gives for this name.
        if (match.name == kYouTubeMusic)
            item.kind = MediaKind::video;
        return item;
    }
    if (match.name == kTwitch) {
        const auto components = address.pathComponents();
        // The first component is the root "/", so the channel is the second one; without it the
        // name stays empty.
        const std::string channel = components.size() > 1 ? detail::lowercased(components[1]) : std::string();
        item.artist = std::string(kTwitch) + " \u00B7 " + channel;
        item.live = true;
        // pathSegment() gives nothing only for "." and "..". The raw text can stand in then,
        // because the prefix and ending around it keep it from being a dot segment.
        item.artURL = hosts.twitch + "/previews-ttv/live_user_" + pathSegment(channel).value_or(channel) + "-640x360.jpg";
        return item;
    }
    switch (match.kind) {
    case MediaKind::movie:
        // A title listed as generic says nothing about the film, so no lookup text is set for it.
        if (std::find(kGenericMovieTitles.begin(), kGenericMovieTitles.end(), item.title) == kGenericMovieTitles.end())
            item.lookup = item.title;
        break;
    case MediaKind::music:
        if (item.title.find(" - ") != std::string::npos) {
            // The first piece is the title and the rest is joined again as the artist: "Song -
            // Band - Live" gives "Song" and "Band - Live", with the lookup "Song Band - Live". A
            // title without the separator keeps the site's name as artist.
            std::vector<std::string> pieces = detail::split(item.title, " - ");
            item.title = pieces.front();
            pieces.erase(pieces.begin());
            item.artist = detail::joined(pieces, " - ");
            item.lookup = item.title + " " + item.artist;
        }
        break;
    case MediaKind::video:
        break;
    }
    return item;
}

std::optional<std::string> youTubeID(const WebAddress& address)
{
    // Needed for the query alone, where "v=" yields an empty value; path components are never
    // empty.
    const auto nonEmpty = [](std::optional<std::string> id) {
        return id && !id->empty() ? id : std::nullopt;
    };
    const auto components = address.pathComponents();
    // The short link carries the identifier right after the root, so "/abc" splits into "/" and
    // "abc" and index 1 is taken.
    if (address.host && address.host->find(kYouTubeShortLinkHost) != std::string::npos)
        return components.size() > 1 ? std::optional<std::string>(components[1]) : std::nullopt;
    // Here the identifier is one level deeper: "/shorts/abc" gives "/", "shorts" and "abc".
    // Without a third component the result is nothing, and the query is not tried.
    if (address.path.starts_with("/shorts/") || address.path.starts_with("/live/"))
        return components.size() > 2 ? std::optional<std::string>(components[2]) : std::nullopt;
    return nonEmpty(address.queryValue("v"));
}

} // namespace NotchCore::MediaSources
