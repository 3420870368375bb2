/*
 * Follows a browser tab from its address and title to the media item shown for it.
 * WebAddress::parse splits and decodes the address, site decides from host and path whether the
 * page is media, and item combines that match with the cleaned title, an artist, a picture address
 * and a search term. The two helpers run these steps in that order, so a failure early in the
 * chain is reported there and not just as a wrong item.
 */
#include "NotchCore/WebMediaSites.h"

#include <gtest/gtest.h>

using namespace NotchCore;
using namespace NotchCore::MediaSources;

namespace {

// EXPECT is used because ASSERT cannot be used in a function that returns a value. A failed parse
// is recorded and the test goes on with an empty address.
WebAddress address(std::string_view text)
{
    const auto parsed = WebAddress::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(WebAddress{});
}

// Takes a tab through all three steps, with a fixed browser and playing set to true, so that tests
// vary just address, title and picture hosts. An address no site rule accepts is recorded as a
// failure, not returned as an empty item.
MediaItem tabItem(std::string_view url, std::string_view title, const ThumbnailHosts& hosts = {})
{
    const WebAddress parsed = address(url);
    const auto match = site(parsed);
    EXPECT_TRUE(match) << url;
    return item(parsed, title, match.value_or(SiteMatch{}), "com.google.Chrome", true, hosts);
}

} // namespace

TEST(WebAddress, SplitsAddressesAsBrowsersWriteThem)
{
    // The port is not part of the host, and "v" is found although it is not the first query item.
    const WebAddress watch = address("https://www.youtube.com:443/watch?feature=share&v=dQw4w9WgXcQ#t=30");
    EXPECT_EQ(watch.scheme, "https");
    EXPECT_EQ(watch.host, "www.youtube.com");
    EXPECT_EQ(watch.path, "/watch");
    EXPECT_EQ(watch.queryValue("v"), "dQw4w9WgXcQ");
    EXPECT_EQ(watch.queryValue("t"), std::nullopt) << "the fragment is no query";

    // Path and query are percent-decoded, but a plus sign is not turned into a space: "x%2By+z"
    // gives "x+y+z". The path keeps its double and trailing slashes, while its components drop the
    // empty parts and begin with "/". A name without "=" has no value; "v=" has an empty one.
    const WebAddress encoded = address("https://user:pw@Example.com/a%20b//c/?q=x%2By+z&flag&v=");
    EXPECT_EQ(encoded.host, "Example.com") << "as written";
    EXPECT_EQ(encoded.path, "/a b//c/");
    EXPECT_EQ(encoded.pathComponents(), (std::vector<std::string>{"/", "a b", "c"}));
    EXPECT_EQ(encoded.queryValue("q"), "x+y+z");
    EXPECT_EQ(encoded.queryValue("flag"), std::nullopt) << "an item without a value";
    EXPECT_EQ(encoded.queryValue("v"), "");

    // Addresses without a host still parse, so callers have to test the host separately. An
    // address with no path has no components at all, not even the "/" seen above.
    EXPECT_EQ(address("about:blank").host, std::nullopt);
    EXPECT_EQ(address("file:///home/me/song.mp3").host, std::nullopt);
    EXPECT_EQ(address("https://twitch.tv").pathComponents(), std::vector<std::string>{});
    EXPECT_EQ(address("http://[::1]:8080/x").host, "[::1]");

    // Percent signs need two hex digits, so both "%zz" and the cut-off "%4" fail the whole address
    // instead of being kept as text.
    for (std::string_view bad : {"", "https://exa mple.com/", "https://example.com/%zz", "https://example.com:80a/",
                                 "https://example.com/\x01", "https://example.com/%4"})
        EXPECT_EQ(WebAddress::parse(bad), std::nullopt) << bad;

    // Letters, digits and "-_.~" stay as they are, everything else tried here is escaped. Dot
    // segments cannot be made harmless by escaping the slash, so they give nothing.
    EXPECT_EQ(pathSegment("abc-_.~9"), "abc-_.~9");
    EXPECT_EQ(pathSegment("a/b c"), "a%2Fb%20c");
    EXPECT_EQ(pathSegment(".."), std::nullopt);
    EXPECT_EQ(pathSegment("."), std::nullopt);
}

TEST(WebMediaSites, SiteRules)
{
    struct Case {
        const char* url;
        std::optional<SiteMatch> expected;
    };
    const SiteMatch youTube{"YouTube", MediaKind::video};
    const SiteMatch primeVideo{"Prime Video", MediaKind::movie};
    const std::vector<Case> cases = {
        {"https://music.youtube.com/watch?v=abc", SiteMatch{"YouTube Music", MediaKind::music}},
        {"https://www.music.youtube.com/", SiteMatch{"YouTube Music", MediaKind::music}},
        {"https://www.youtube.com/watch?v=abc", youTube},
        {"https://m.youtube.com/shorts/abc", youTube},
        {"https://youtube.com/live/abc", youTube},
        {"https://www.youtube.com/", std::nullopt},
        {"https://www.youtube.com/@channel", std::nullopt},
        {"https://youtu.be/abc", youTube},
        {"https://www.youtu.be/abc", youTube},
        {"https://www.twitch.tv/SomeStreamer", SiteMatch{"Twitch", MediaKind::video}},
        {"https://www.twitch.tv/SomeStreamer/", SiteMatch{"Twitch", MediaKind::video}},
        {"https://www.twitch.tv/videos/123", std::nullopt},
        {"https://www.twitch.tv/", std::nullopt},
        {"https://www.netflix.com/watch/8113?trackId=1", SiteMatch{"Netflix", MediaKind::movie}},
        {"https://www.netflix.com/browse", std::nullopt},
        {"https://www.primevideo.com/detail/x", primeVideo},
        {"https://www.amazon.com/gp/video/detail/B0", primeVideo},
        {"https://www.amazon.com/dp/B0", std::nullopt},
        {"https://www.disneyplus.com/video/1", SiteMatch{"Disney+", MediaKind::movie}},
        {"https://play.max.com/video/watch/1", SiteMatch{"Max", MediaKind::movie}},
        {"https://play.hbomax.com/episode/1", SiteMatch{"Max", MediaKind::movie}},
        {"https://tv.apple.com/us/show/x", SiteMatch{"Apple TV+", MediaKind::movie}},
        {"https://www.hulu.com/watch/1", SiteMatch{"Hulu", MediaKind::movie}},
        {"https://open.spotify.com/track/1", SiteMatch{"Spotify", MediaKind::music}},
        {"https://spotify.com/track/1", std::nullopt},
        {"https://soundcloud.com/artist/track", SiteMatch{"SoundCloud", MediaKind::music}},
        {"https://vimeo.com/1234", SiteMatch{"Vimeo", MediaKind::video}},
        {"https://listen.tidal.com/album/1", SiteMatch{"listen.tidal.com", MediaKind::music}},
        {"https://www.deezer.com/en/track/1", SiteMatch{"deezer.com", MediaKind::music}},
        {"https://music.apple.com/us/album/x", SiteMatch{"music.apple.com", MediaKind::music}},
        {"https://music.amazon.com/albums/B0", SiteMatch{"music.amazon.com", MediaKind::music}},
        {"https://example.com/watch?v=abc", std::nullopt},
        {"about:blank", std::nullopt},
        {"file:///home/me/video.mp4", std::nullopt},
        // Host tests are on the text as written: capitals do not match.
        {"https://WWW.YOUTUBE.COM/watch?v=abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(site(address(c.url)), c.expected) << c.url;
}

TEST(WebMediaSites, TabsBecomeItems)
{
    // The unread count "(3) " and the site suffix are taken off the title. As video titles are not
    // split, the site name serves as artist. The picture address is built from the id in "v"
    // alone; other query items have no effect on it.
    const MediaItem watch = tabItem("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=1", "(3) Never Gonna Give You Up - YouTube");
    EXPECT_EQ(watch.title, "Never Gonna Give You Up");
    EXPECT_EQ(watch.artist, "YouTube");
    EXPECT_EQ(watch.kind, MediaKind::video);
    EXPECT_EQ(watch.artURL, "https://i.ytimg.com/vi/dQw4w9WgXcQ/mqdefault.jpg");
    EXPECT_EQ(watch.lookup, std::nullopt);
    EXPECT_EQ(watch.bundleID, "com.google.Chrome");
    EXPECT_TRUE(watch.playing);
    EXPECT_FALSE(watch.live);

    // The item's kind is video although the site rule for this host says music, so the kind of an
    // item cannot be read from the site match alone.
    const MediaItem music = tabItem("https://music.youtube.com/watch?v=xyz", "Song - Band - YouTube - YouTube Music");
    EXPECT_EQ(music.title, "Song - Band") << "both suffixes go; no artist split on YouTube Music";
    EXPECT_EQ(music.artist, "YouTube Music");
    EXPECT_EQ(music.kind, MediaKind::video);
    EXPECT_EQ(music.artURL, "https://i.ytimg.com/vi/xyz/mqdefault.jpg");

    // A playlist address has no "v" and so no id to build a picture address from.
    EXPECT_EQ(tabItem("https://www.youtube.com/watch?list=1", "Mix - YouTube").artURL, std::nullopt);

    // The channel name comes from the path and is put in lower case for both the artist line and
    // the preview address; the title keeps its capitals. A channel page is also marked live.
    const MediaItem twitch = tabItem("https://www.twitch.tv/SomeStreamer", "SomeStreamer - Twitch");
    EXPECT_EQ(twitch.title, "SomeStreamer");
    EXPECT_EQ(twitch.artist, "Twitch \u00B7 somestreamer");
    EXPECT_TRUE(twitch.live);
    EXPECT_EQ(twitch.artURL, "https://static-cdn.jtvnw.net/previews-ttv/live_user_somestreamer-640x360.jpg");

    // A title that is just the site's name says nothing about what is playing, so no search is
    // made for it. Otherwise the search term is the title without its site suffix; a leading
    // "Watch" is kept.
    const MediaItem netflixHome = tabItem("https://www.netflix.com/watch/1", "Netflix");
    EXPECT_EQ(netflixHome.kind, MediaKind::movie);
    EXPECT_EQ(netflixHome.lookup, std::nullopt) << "a generic title gets no search term";
    EXPECT_EQ(tabItem("https://www.netflix.com/watch/1", "The Crown | Netflix").lookup, "The Crown");
    EXPECT_EQ(tabItem("https://www.amazon.com/gp/video/detail/B0", "Watch Reacher | Prime Video").lookup,
              "Watch Reacher");

    // Music titles are split at the first " - ", and any later one stays in the artist: "Track"
    // and "Artist - Remix". The search term joins both with a space.
    const MediaItem soundCloud = tabItem("https://soundcloud.com/a/b", "Track - Artist - Remix");
    EXPECT_EQ(soundCloud.title, "Track");
    EXPECT_EQ(soundCloud.artist, "Artist - Remix");
    EXPECT_EQ(soundCloud.lookup, "Track Artist - Remix");

    // The dash inside this title is an en dash, which does not separate title and artist. What
    // remains after the suffix is the player's own page title, so there is no search term and the
    // artist falls back to the site name.
    const MediaItem spotify = tabItem("https://open.spotify.com/track/1", "Spotify – Web Player | Spotify");
    EXPECT_EQ(spotify.title, "Spotify – Web Player");
    EXPECT_EQ(spotify.artist, "Spotify");
    EXPECT_EQ(spotify.lookup, std::nullopt);

    // The host stands in as artist until the title names one: without " - " there is nothing to
    // split.
    EXPECT_EQ(tabItem("https://listen.tidal.com/track/1", "Now playing").artist, "listen.tidal.com");
    EXPECT_EQ(tabItem("https://listen.tidal.com/track/1", "Song - Singer").artist, "Singer");

    // The suffix " on Vimeo" is removed, but the dash stays, since splitting it would make
    // "Chapter 2" an artist.
    const MediaItem vimeo = tabItem("https://vimeo.com/1", "A Film - Chapter 2 on Vimeo");
    EXPECT_EQ(vimeo.title, "A Film - Chapter 2") << "video pages are not split";
    EXPECT_EQ(vimeo.artist, "Vimeo");
}

TEST(WebMediaSites, VideoIdsAndTheirPictures)
{
    struct Case {
        const char* url;
        std::optional<std::string> id;
    };
    // Short links carry the id as the path, shorts and live pages as the second path part, watch
    // pages in "v". When "v" occurs twice the first one counts. A missing, valueless or empty "v"
    // and an empty path part all give no id, so callers do not get an empty string.
    const std::vector<Case> cases = {
        {"https://youtu.be/abc123?t=5", "abc123"},
        {"https://youtu.be/", std::nullopt},
        {"https://www.youtube.com/shorts/short1", "short1"},
        {"https://www.youtube.com/live/live1?si=x", "live1"},
        {"https://www.youtube.com/shorts/", std::nullopt},
        {"https://www.youtube.com/watch?v=abc&v=def", "abc"},
        {"https://www.youtube.com/watch?feature=x", std::nullopt},
        {"https://www.youtube.com/watch?v", std::nullopt},
        {"https://www.youtube.com/watch?v=", std::nullopt},
        {"https://www.youtube.com/watch", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(youTubeID(address(c.url)), c.id) << c.url;

    // Ids come from the page: each stays one segment of the picture's path.
    EXPECT_EQ(tabItem("https://www.youtube.com/watch?v=..", "x").artURL, std::nullopt);
    // The id decodes to "a/../../x" and is encoded again as one segment, so its slashes come out
    // as %2F and the address stays below "/vi/". An id of just ".." cannot be encoded this way and
    // gives no picture.
    EXPECT_EQ(tabItem("https://www.youtube.com/watch?v=a%2F..%2F..%2Fx", "x").artURL,
              "https://i.ytimg.com/vi/a%2F..%2F..%2Fx/mqdefault.jpg");

    // The picture hosts can be pointed at a local server.
    const ThumbnailHosts local{"http://127.0.0.1:9/youtube-thumbnails", "http://127.0.0.1:9/twitch-previews"};
    // A picture host may have a path of its own, which is kept in front of "/vi/...".
    EXPECT_EQ(tabItem("https://youtu.be/abc", "x", local).artURL,
              "http://127.0.0.1:9/youtube-thumbnails/vi/abc/mqdefault.jpg");
    EXPECT_EQ(tabItem("https://twitch.tv/Name", "x", local).artURL,
              "http://127.0.0.1:9/twitch-previews/previews-ttv/live_user_name-640x360.jpg");
}
