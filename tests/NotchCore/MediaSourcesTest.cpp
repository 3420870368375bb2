/*
 * Checks how playing media is recognised from identifiers, browser tabs and window titles. The
 * tests follow the steps in turn: a process is assigned to its application, the application is
 * given a way of being read, and its tabs or its window title become a MediaItem. Facts about the
 * system, such as which applications run, are passed in as predicates or plain values, so no real
 * application is needed.
 */
#include "NotchCore/MediaSources.h"

#include <gtest/gtest.h>

#include <set>

using namespace NotchCore;
using namespace NotchCore::MediaSources;

namespace {

// The lambda holds its own copy of the set, so it stays valid after this function returns. The
// view is turned into a string because a std::set with the default comparison cannot be searched
// by string_view.
IsRunning runningOnly(std::set<std::string> running)
{
    return [running](std::string_view id) { return running.contains(std::string(id)); };
}

} // namespace

TEST(MediaSources, ProcessesBelongToTheirBrowser)
{
    struct Case {
        const char* id;
        std::set<std::string> running;
        std::optional<std::string> expected;
    };
    // The most specific identifier has to win: com.google.Chrome.canary.helper also begins with
    // com.google.Chrome, yet belongs to the canary build. WebKit processes carry no browser name,
    // so the running applications decide, with Safari ahead of its preview when both run and no
    // owner when neither does. An identifier such as VLC's is returned unchanged.
    const std::vector<Case> cases = {
        {"com.google.Chrome", {}, "com.google.Chrome"},
        {"com.google.Chrome.helper", {}, "com.google.Chrome"},
        {"com.google.Chrome.helper.Renderer", {}, "com.google.Chrome"},
        {"com.google.Chrome.canary", {}, "com.google.Chrome.canary"},
        {"com.google.Chrome.canary.helper", {}, "com.google.Chrome.canary"},
        {"com.apple.WebKit.GPU", {"com.apple.Safari", "com.apple.SafariTechnologyPreview"}, "com.apple.Safari"},
        {"com.apple.WebKit.WebContent", {"com.apple.SafariTechnologyPreview"}, "com.apple.SafariTechnologyPreview"},
        {"com.apple.WebKit.WebContent", {}, std::nullopt},
        {"org.videolan.vlc", {}, "org.videolan.vlc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(owningApp(c.id, runningOnly(c.running)), c.expected) << c.id;

    // A dialect belongs to browsers whose tabs can be read, and browsers other than Chrome may
    // share Chrome's. nullopt does not mean an unknown application: Firefox has no dialect but is
    // listed as a titled player.
    EXPECT_EQ(browserDialect("com.apple.Safari"), BrowserDialect::safari);
    EXPECT_EQ(browserDialect("company.thebrowser.Browser"), BrowserDialect::chrome);
    EXPECT_EQ(browserDialect("org.mozilla.firefox"), std::nullopt) << "Firefox is read from its window title";
    EXPECT_EQ(titledPlayer("org.mozilla.firefox")->name, "Firefox");
}

TEST(MediaSources, HowAnApplicationSendingAudioIsRead)
{
    // The program's own identifier is passed in so that its own sound is never taken for a player.
    const std::string own = "org.quillmere.Quillmere";
    EXPECT_EQ(readingFor("com.brave.Browser", own), Reading::tabs);
    EXPECT_EQ(readingFor("org.mozilla.firefox", own), Reading::windowTitle);
    EXPECT_EQ(readingFor("org.videolan.vlc", own), Reading::windowTitle);
    EXPECT_EQ(readingFor("com.spotify.client", own), std::nullopt) << "scripted players are read on their own";
    EXPECT_EQ(readingFor("com.apple.TV", own), std::nullopt);
    EXPECT_EQ(readingFor("org.example.unknown", own), std::nullopt);
    EXPECT_EQ(readingFor(own, own), std::nullopt);
    EXPECT_EQ(readingFor("", ""), std::nullopt) << "a program without an identifier of its own";
    // Where every player that reports itself is scripted, its window title is not read.
    const auto mprisPlayers = [](std::string_view id) { return id == "org.videolan.vlc"; };
    // The same identifier gave windowTitle above; the optional predicate marks it as scripted, and
    // that takes precedence over the title table.
    EXPECT_EQ(readingFor("org.videolan.vlc", own, mprisPlayers), std::nullopt);
}

TEST(MediaSources, TheFrontTabWinsWhenItIsAMediaPage)
{
    // Each title carries its site's name at the end, which must not show up in the item.
    const Tab frontVideo{"https://www.youtube.com/watch?v=front", "Front - YouTube"};
    const Tab musicPage{"https://open.spotify.com/track/1", "Song - Band | Spotify"};
    const Tab news{"https://news.example/today", "News"};

    // The front tab leads the list and appears again at its place among the others. Here it is a
    // media page, so it wins over the music page that follows.
    auto item = browserItem({frontVideo, musicPage, frontVideo}, "com.google.Chrome", true);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, "Front");

    // The front tab is no media page now. It and the malformed address are skipped without ending
    // the search, and "Song - Band | Spotify" loses its suffix and splits into title and artist.
    item = browserItem({news, Tab{"not an address", "x"}, musicPage, frontVideo, news}, "com.google.Chrome", true);
    ASSERT_TRUE(item) << "the first media page in window and tab order";
    EXPECT_EQ(item->title, "Song");
    EXPECT_EQ(item->artist, "Band");
    EXPECT_EQ(item->bundleID, "com.google.Chrome");

    EXPECT_EQ(browserItem({}, "com.google.Chrome", true), std::nullopt) << "no windows";
    EXPECT_EQ(browserItem({news}, "com.google.Chrome", true), std::nullopt);
}

TEST(MediaSources, WindowTitlesBecomeItems)
{
    struct Case {
        const char* what;
        const char* bundleID;
        std::optional<std::string> windowTitle;
        // Needed for applications outside the table; those in the table bring their own name, so
        // their cases leave this empty.
        std::optional<std::string> appName;
        std::string title;
        std::string artist;
        MediaKind kind;
        // Title and artist joined by a space, when the window title gave both. Where the artist is
        // just the player's name there is nothing to look up. The Netflix page in Firefox is the
        // exception, with the title alone.
        std::optional<std::string> lookup;
    };
    // A title is split at the first place where its separator occurs, so "Song - Artist - Live"
    // keeps "Artist - Live" as the artist. For VLC the player's suffix goes first, then the file
    // extension, and the remaining dots become spaces: "holiday.trip.mp4" ends as "holiday trip".
    // In "Mr. Brightside" the text after the dot is no extension, so the dot turns into a second
    // space. A title equal to the player's name leaves the artist empty instead of repeating it.
    const std::vector<Case> cases = {
        {"song and artist", "com.tidal.desktop", "Song - Artist", {}, "Song", "Artist", MediaKind::music,
         "Song Artist"},
        {"the separator twice", "com.tidal.desktop", "Song - Artist - Live", {}, "Song", "Artist - Live",
         MediaKind::music, "Song Artist - Live"},
        {"the player's own name", "com.tidal.desktop", "TIDAL", {}, "TIDAL", "", MediaKind::music, std::nullopt},
        {"no window title", "com.tidal.desktop", std::nullopt, {}, "TIDAL", "", MediaKind::music, std::nullopt},
        {"no separator", "com.deezer.deezer-desktop", "Deezer Flow", {}, "Deezer Flow", "Deezer", MediaKind::music,
         std::nullopt},
        {"separators are tried in list order, not by position", "com.coppertino.Vox", "A \u00B7 B - C", {}, "A \u00B7 B",
         "C", MediaKind::music, "A \u00B7 B C"},
        {"a middle dot", "com.swinsian.Swinsian", "Song \u00B7 Band", {}, "Song", "Band", MediaKind::music,
         "Song Band"},
        {"an en dash", "com.amazon.music", "Song \u2013 Band", {}, "Song", "Band", MediaKind::music, "Song Band"},
        {"by", "com.soundcloud.desktop", "Song by Band", {}, "Song", "Band", MediaKind::music, "Song Band"},
        {"a file in VLC", "org.videolan.vlc", "holiday.trip.mp4 - VLC media player", {}, "holiday trip", "VLC",
         MediaKind::video, std::nullopt},
        {"a title that only has a dot in a word", "org.videolan.vlc", "Mr. Brightside - VLC media player", {},
         "Mr  Brightside", "VLC", MediaKind::video, std::nullopt},
        {"IINA", "com.colliderli.iina", "Show.S01E02.mkv - IINA", {}, "Show S01E02", "IINA", MediaKind::video,
         std::nullopt},
        {"a YouTube page in Firefox", "org.mozilla.firefox", "Talk - YouTube \u2014 Mozilla Firefox", {}, "Talk",
         "YouTube", MediaKind::video, std::nullopt},
        {"a Netflix page in Firefox", "org.mozilla.firefox", "Dark | Netflix - Mozilla Firefox", {}, "Dark",
         "Netflix", MediaKind::movie, "Dark"},
        {"another page in Firefox", "org.mozilla.firefox", "Radio Garden \u2014 Mozilla Firefox", {}, "Radio Garden",
         "Firefox", MediaKind::video, std::nullopt},
        {"a film app", "com.netflix.Netflix", "Dark - Season 1", {}, "Dark - Season 1", "Netflix", MediaKind::movie,
         std::nullopt},
        {"an application outside the table", "org.example.player", "clip.webm", "Example Player", "clip",
         "Example Player", MediaKind::video, std::nullopt},
        {"an unnamed application", "org.example.player", std::nullopt, std::nullopt, "App", "", MediaKind::video,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // The last argument is the playing state, which the item must carry over unchanged.
        const MediaItem item = titledItem(c.bundleID, c.windowTitle, c.appName, true);
        EXPECT_EQ(item.title, c.title) << c.what;
        EXPECT_EQ(item.artist, c.artist) << c.what;
        EXPECT_EQ(item.kind, c.kind) << c.what;
        EXPECT_EQ(item.lookup, c.lookup) << c.what;
        EXPECT_EQ(item.bundleID, c.bundleID) << c.what;
        EXPECT_TRUE(item.playing) << c.what;
        // A window title tells nothing about length, artwork or live streams, so these keep their
        // neutral values: 0, nullopt and false.
        EXPECT_EQ(item.duration, 0) << c.what;
        EXPECT_EQ(item.artURL, std::nullopt) << c.what;
        EXPECT_FALSE(item.live) << c.what;
    }
}
