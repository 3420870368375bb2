#pragma once

#include "NotchCore/MediaRecords.h"
#include "NotchCore/WebMediaSites.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tables of the players and browsers that are read outside the scripted players, and
// the rules that turn what they show into now-playing items. The tables never change;
// everything here is callable from any thread.
namespace NotchCore::MediaSources {

/// How a browser's tabs are listed.
enum class BrowserDialect { chrome, safari };

std::string_view toString(BrowserDialect dialect);

struct BrowserRow {
    std::string_view bundleID;
    BrowserDialect dialect;
};

/// Browsers whose media tabs become items.
inline constexpr std::array<BrowserRow, 9> kBrowsers = {{
    {"com.google.Chrome", BrowserDialect::chrome},
    {"com.google.Chrome.canary", BrowserDialect::chrome},
    {"com.brave.Browser", BrowserDialect::chrome},
    {"com.microsoft.edgemac", BrowserDialect::chrome},
    {"company.thebrowser.Browser", BrowserDialect::chrome},
    {"com.vivaldi.Vivaldi", BrowserDialect::chrome},
    {"com.operasoftware.Opera", BrowserDialect::chrome},
    {"com.apple.Safari", BrowserDialect::safari},
    {"com.apple.SafariTechnologyPreview", BrowserDialect::safari},
}};

struct TitledRow {
    std::string_view bundleID;
    std::string_view name;
    MediaKind kind;
};

/// Players read from their window title. Firefox is one of them: its pages are read
/// from its window title, not from its tabs.
inline constexpr std::array<TitledRow, 12> kTitled = {{
    {"com.tidal.desktop", "TIDAL", MediaKind::music},
    {"com.amazon.music", "Amazon Music", MediaKind::music},
    {"com.deezer.deezer-desktop", "Deezer", MediaKind::music},
    {"org.videolan.vlc", "VLC", MediaKind::video},
    {"com.colliderli.iina", "IINA", MediaKind::video},
    {"com.apple.QuickTimePlayerX", "QuickTime", MediaKind::video},
    {"org.mozilla.firefox", "Firefox", MediaKind::video},
    {"com.soundcloud.desktop", "SoundCloud", MediaKind::music},
    {"com.coppertino.Vox", "VOX", MediaKind::music},
    {"com.swinsian.Swinsian", "Swinsian", MediaKind::music},
    {"com.netflix.Netflix", "Netflix", MediaKind::movie},
    {"com.disney.disneyplus", "Disney+", MediaKind::movie},
}};

/// Cut from the end of every window title, each at most once, in this order.
inline constexpr std::array<std::string_view, 4> kWindowTitleSuffixes = {
    " \u2014 Mozilla Firefox", " - Mozilla Firefox", " - VLC media player", " - IINA",
};

struct PageSuffix {
    std::string_view suffix;
    std::string_view service;
    MediaKind kind;
};

/// A Firefox window title ending so shows a page of that service.
inline constexpr std::array<PageSuffix, 3> kFirefoxPageSuffixes = {{
    {" - YouTube", "YouTube", MediaKind::video},
    {" - Twitch", "Twitch", MediaKind::video},
    {" | Netflix", "Netflix", MediaKind::movie},
}};

/// Between a track's title and its artist in a music player's window title; the first of
/// them that a title holds splits it.
inline constexpr std::array<std::string_view, 4> kTitleSeparators = {
    " - ", " \u00B7 ", " \u2013 ", " by ",
};

/// Safari and its preview, in the order they are looked for.
inline constexpr std::array<std::string_view, 2> kSafaris = {
    "com.apple.Safari", "com.apple.SafariTechnologyPreview",
};

inline constexpr std::string_view kFirefoxID = "org.mozilla.firefox";

/// Whether an application with that identifier runs.
using IsRunning = std::function<bool(std::string_view bundleID)>;

std::optional<BrowserDialect> browserDialect(std::string_view bundleID);
std::optional<TitledRow> titledPlayer(std::string_view bundleID);

/// How an application that sends audio is read.
enum class Reading {
    tabs,        ///< a browser: its media tab
    windowTitle, ///< a player of kTitled: its window title
};

/// How the poll reads an application that sends audio: nothing for the scripted players
/// (read whole on their own), for this program itself and for applications in neither
/// table.
std::optional<Reading> readingFor(std::string_view bundleID, std::string_view ownBundleID,
                                  const std::function<bool(std::string_view)>& isScripted = NowPlaying::isScriptableID);

/// The first of kSafaris that runs, if any.
std::optional<std::string> runningSafari(const IsRunning& isRunning);

/// The application that a process with the identifier `bundleID` belongs to: a web-content
/// process of the system's web engine belongs to the Safari that runs (nothing when none
/// does); a browser is itself; a helper whose identifier begins with a browser's belongs
/// to the longest such browser; any other application is itself.
std::optional<std::string> owningApp(std::string_view bundleID, const IsRunning& isRunning);

/// One tab of a browser: its address as the browser gives it, and its title.
struct Tab {
    std::string address;
    std::string title;
};

/// The item of the first tab, in the order given (the front window's active tab first),
/// whose address is a media page; nothing when none is. Tabs whose address does not
/// parse are skipped.
std::optional<MediaItem> browserItem(const std::vector<Tab>& tabs, std::string_view bundleID, bool playing,
                                     const ThumbnailHosts& hosts = {});

/// What a player's window title says. `windowTitle` is the title of its main window,
/// else its focused one (nothing when neither has a title); `appName` names a player
/// outside kTitled (nothing: "App").
MediaItem titledItem(std::string_view bundleID, const std::optional<std::string>& windowTitle,
                     const std::optional<std::string>& appName, bool playing);

} // namespace NotchCore::MediaSources
