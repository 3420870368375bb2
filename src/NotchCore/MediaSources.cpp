/*
 * Sorts applications by identifier and builds now-playing items from what they show. owningApp
 * maps a helper process to its application, and readingFor picks the route: browsers suit
 * browserItem, which takes the first tab on a known site, and titled players suit titledItem,
 * which takes a window title apart. The lookups scan constant tables and keep no state; whether an
 * application runs is asked through the caller's callback.
 */
#include "NotchCore/MediaSources.h"

#include "NotchCore/MediaText.h"
#include "NotchCore/UnicodeText.h"

namespace NotchCore::MediaSources {

namespace {

constexpr std::string_view kWebEnginePrefix = "com.apple.WebKit";

// A file name's last extension: after the last "." of the last path component, not at its
// start, with no white space in it (so "Mr. Brightside" keeps its words).
std::string withoutPathExtension(const std::string& title)
{
    const auto slash = title.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = title.rfind('.');
    // The title stays whole when its last dot lies in a folder name, opens the file name or ends
    // the title: "a.b/clip" and ".clip" stay, "clip.mkv" goes on.
    if (dot == std::string::npos || dot <= nameStart || dot + 1 == title.size())
        return title;
    const std::string_view extension = std::string_view(title).substr(dot + 1);
    if (extension.find_first_of(" \t") != std::string_view::npos)
        return title;
    return title.substr(0, dot);
}

} // namespace

std::string_view toString(BrowserDialect dialect)
{
    switch (dialect) {
    case BrowserDialect::chrome: return "chrome";
    case BrowserDialect::safari: return "safari";
    }
    return {};
}

std::optional<BrowserDialect> browserDialect(std::string_view bundleID)
{
    for (const BrowserRow& row : kBrowsers) {
        if (row.bundleID == bundleID)
            return row.dialect;
    }
    return std::nullopt;
}

std::optional<TitledRow> titledPlayer(std::string_view bundleID)
{
    for (const TitledRow& row : kTitled) {
        if (row.bundleID == bundleID)
            return row;
    }
    return std::nullopt;
}

std::optional<Reading> readingFor(std::string_view bundleID, std::string_view ownBundleID,
                                  const std::function<bool(std::string_view)>& isScripted)
{
    // These exclusions come before the tables, so they hold even for an identifier that a table
    // lists; an empty isScripted excludes nothing.
    if (bundleID == ownBundleID || (isScripted && isScripted(bundleID)))
        return std::nullopt;
    if (browserDialect(bundleID))
        return Reading::tabs;
    if (titledPlayer(bundleID))
        return Reading::windowTitle;
    return std::nullopt;
}

std::optional<std::string> runningSafari(const IsRunning& isRunning)
{
    for (std::string_view safari : kSafaris) {
        if (isRunning && isRunning(safari))
            return std::string(safari);
    }
    return std::nullopt;
}

std::optional<std::string> owningApp(std::string_view bundleID, const IsRunning& isRunning)
{
    if (bundleID.starts_with(kWebEnginePrefix))
        return runningSafari(isRunning);
    if (browserDialect(bundleID))
        return std::string(bundleID);
    std::string_view longest;
    for (const BrowserRow& row : kBrowsers) {
        // An identifier under "com.google.Chrome.canary" also begins with "com.google.Chrome";
        // keeping the longest match assigns it to the former whatever the row order.
        if (bundleID.starts_with(row.bundleID) && row.bundleID.size() > longest.size())
            longest = row.bundleID;
    }
    return std::string(longest.empty() ? bundleID : longest);
}

std::optional<MediaItem> browserItem(const std::vector<Tab>& tabs, std::string_view bundleID, bool playing,
                                     const ThumbnailHosts& hosts)
{
    for (const Tab& tab : tabs) {
        const auto address = WebAddress::parse(tab.address);
        if (!address)
            continue;
        if (const auto match = site(*address))
            return item(*address, tab.title, *match, bundleID, playing, hosts);
    }
    return std::nullopt;
}

MediaItem titledItem(std::string_view bundleID, const std::optional<std::string>& windowTitle,
                     const std::optional<std::string>& appName, bool playing)
{
    const auto row = titledPlayer(bundleID);
    const std::string playerName = row ? std::string(row->name) : appName.value_or("App");
    const MediaKind playerKind = row ? row->kind : MediaKind::video;

    MediaItem item;
    item.bundleID = std::string(bundleID);
    item.playing = playing;
    item.kind = playerKind;
    // A title that is absent or only repeats the player's name tells nothing about the track, so
    // artist and lookup stay unset.
    if (!windowTitle || windowTitle->empty() || *windowTitle == playerName) {
        item.title = playerName;
        return item;
    }

    std::string title = *windowTitle;
    // These go first because the page suffixes below must stand at the very end: "Clip - YouTube -
    // Mozilla Firefox" becomes "Clip - YouTube" here, and only then "Clip".
    for (std::string_view suffix : kWindowTitleSuffixes)
        detail::cutSuffix(title, suffix);

    if (bundleID == kFirefoxID) {
        for (const PageSuffix& page : kFirefoxPageSuffixes) {
            if (detail::cutSuffix(title, page.suffix)) {
                item.title = title;
                item.artist = std::string(page.service);
                item.kind = page.kind;
                if (page.kind == MediaKind::movie)
                    item.lookup = title;
                return item;
            }
        }
    }

    item.title = title;
    item.artist = playerName;
    switch (playerKind) {
    case MediaKind::video:
        // The extension is cut while its dot still marks it, then the other dots become spaces:
        // "My.Film.mkv" gives "My.Film", then "My Film".
        item.title = detail::replacedAll(withoutPathExtension(title), ".", " ");
        break;
    case MediaKind::music:
        // The first separator in table order wins, not the leftmost in the title: "Day by Day -
        // Band" splits at " - ".
        for (std::string_view separator : kTitleSeparators) {
            if (title.find(separator) == std::string::npos)
                continue;
            std::vector<std::string> pieces = detail::split(title, separator);
            item.title = pieces.front();
            pieces.erase(pieces.begin());
            // Later pieces all go to the artist: "Song - Band - Live" gives the artist "Band -
            // Live" and the lookup "Song Band - Live".
            item.artist = detail::joined(pieces, separator);
            item.lookup = item.title + " " + item.artist;
            break;
        }
        break;
    case MediaKind::movie:
        break;
    }
    return item;
}

} // namespace NotchCore::MediaSources
