/*
 * Exercises the choice of which media player is shown and the clock that runs its timeline. The
 * chooser tests hand apply a list of candidates, the source shown before, a time and an
 * environment, and mostly feed the returned source into the next call, so their steps depend on
 * the ones before. Between calls the chooser keeps the remembered items, the play history and the
 * artwork key. Times are plain seconds passed in by hand, so nothing waits on a real clock. The
 * clock tests set a base position at a moment and read it back at later ones.
 */
#include "NotchCore/NowPlayingChoice.h"

#include <gtest/gtest.h>

#include <set>

using namespace NotchCore;
using namespace NotchCore::NowPlaying;

namespace {

// The artist is fixed because the naming tests rely on it: a player with no other name is expected
// to be called "Artist". Position and duration keep their defaults unless a test sets them
// afterwards.
MediaItem track(std::string bundleID, std::string title, bool playing, MediaKind kind = MediaKind::music)
{
    MediaItem item;
    item.bundleID = std::move(bundleID);
    item.title = std::move(title);
    item.artist = "Artist";
    item.playing = playing;
    item.kind = kind;
    return item;
}

// The item is of the music kind; a test that needs a video changes item.kind on the result.
Candidate candidate(std::string bundleID, std::string title, bool playing, bool shuffle = false)
{
    return Candidate{track(std::move(bundleID), std::move(title), playing), shuffle};
}

constexpr const char* kSpotify = "com.spotify.client";
constexpr const char* kMusic = "com.apple.Music";
constexpr const char* kChrome = "com.google.Chrome";
constexpr const char* kVlc = "org.videolan.vlc";

// A machine where the listed applications run and have display names.
struct Machine {
    // Tests erase and insert identifiers here to make an application quit or start in the middle
    // of a test.
    std::set<std::string> running = {kSpotify, kMusic, kChrome, kVlc};

    // The isRunning callback captures this Machine by pointer, so the Machine must outlive the
    // environment, and a later edit of the running set is seen even by an environment made
    // earlier.
    Chooser::Environment environment()
    {
        Chooser::Environment environment;
        environment.isRunning = [this](std::string_view id) { return running.contains(std::string(id)); };
        environment.appName = [](std::string_view id) -> std::optional<std::string> {
            // The ".app" ending is there on purpose: the source name is expected to come out as
            // "Google Chrome", without it.
            if (id == kChrome)
                return "Google Chrome.app";
            // Differs from the expected "Spotify", so a test can tell whether this name or the
            // chooser's own was used.
            if (id == kSpotify)
                return "Spotify Premium";
            // VLC runs but has no display name, which sends the naming on to the artist.
            return std::nullopt;
        };
        return environment;
    }
};

Seconds at(double seconds)
{
    return Seconds(seconds);
}

} // namespace

TEST(NowPlayingRecords, EqualityAndScriptableSources)
{
    MediaItem a = track(kChrome, "Song", true);
    MediaItem b = a;
    EXPECT_EQ(a, b);
    b.position = 1;
    EXPECT_NE(a, b) << "items that differ only in position differ";

    EXPECT_TRUE((Source{kSpotify, "Spotify"}.scriptable()));
    EXPECT_TRUE((Source{kMusic, "Music"}.scriptable()));
    EXPECT_TRUE((Source{"com.apple.TV", "TV"}.scriptable()));
    // The identifier matches a scriptable player but the name does not, and that is enough to
    // refuse it.
    EXPECT_FALSE((Source{kSpotify, "Spotify Premium"}.scriptable())) << "both fields are compared";
    EXPECT_FALSE(demoSource().scriptable());
    EXPECT_TRUE(demoSource().isDemo());
    EXPECT_FALSE((Source{kChrome, "Mock"}.isDemo()));

    // Each kind must survive the trip to its string and back; a kind added to one direction only
    // would fail here once it is listed.
    for (MediaKind kind : {MediaKind::music, MediaKind::video, MediaKind::movie})
        EXPECT_EQ(mediaKindFromString(toString(kind)), kind);
    // Parsing is case-sensitive, so a capital letter gives no kind at all rather than a default
    // one.
    EXPECT_EQ(mediaKindFromString("Music"), std::nullopt);
}

TEST(NowPlayingChoice, WinnerAmongCandidates)
{
    struct Case {
        const char* what;
        std::vector<Candidate> candidates;
        std::optional<Source> current;
        // Keys are the bundle identifier and the title joined by "|", and must be spelled just as
        // the chooser builds them, or the history is silently not found.
        std::map<std::string, Seconds> lastPlayed;
        // An index into candidates, or empty when there is nothing to choose from.
        std::optional<std::size_t> expected;
    };
    const Source spotify{kSpotify, "Spotify"};
    const Source chrome{kChrome, "Google Chrome"};
    // The rows fix the order of the rules: the shown player if it plays, else the first that
    // plays, else the one played most recently, else the first. With Spotify at 10 s and Music at
    // 20 s, both paused, index 1 wins; at 20 s each, the tie goes to index 0. A time of 0 still
    // beats having no entry, so a missing time must not be read as 0.
    const std::vector<Case> cases = {
        {"nothing to choose from", {}, std::nullopt, {}, std::nullopt},
        {"the first playing one when nothing is shown",
         {candidate(kSpotify, "A", true), candidate(kChrome, "Tab", true)}, std::nullopt, {}, 0},
        {"what is shown stays when a second player starts",
         {candidate(kSpotify, "A", true), candidate(kChrome, "Tab", true)}, chrome, {}, 1},
        {"Spotify stays shown when a tab starts",
         {candidate(kSpotify, "A", true), candidate(kChrome, "Tab", true)}, spotify, {}, 0},
        {"the shown player counts only while it plays",
         {candidate(kSpotify, "A", false), candidate(kChrome, "Tab", true)}, spotify, {}, 1},
        {"the shown player is matched by identifier alone",
         {candidate(kSpotify, "A", true), candidate(kChrome, "Tab", true)}, Source{kChrome, "Other name"}, {}, 1},
        {"none playing: the one last seen playing",
         {candidate(kSpotify, "A", false), candidate(kMusic, "B", false)}, std::nullopt,
         {{"com.spotify.client|A", at(10)}, {"com.apple.Music|B", at(20)}}, 1},
        {"none playing and no history: the first",
         {candidate(kSpotify, "A", false), candidate(kMusic, "B", false)}, std::nullopt, {}, 0},
        {"equal times: the earlier one",
         {candidate(kSpotify, "A", false), candidate(kMusic, "B", false)}, std::nullopt,
         {{"com.spotify.client|A", at(20)}, {"com.apple.Music|B", at(20)}}, 0},
        {"a seen track beats a never-seen earlier one",
         {candidate(kSpotify, "A", false), candidate(kMusic, "B", false)}, std::nullopt,
         {{"com.apple.Music|B", at(0)}}, 1},
        {"history is per title",
         {candidate(kSpotify, "A", false), candidate(kMusic, "B", false)}, std::nullopt,
         {{"com.apple.Music|Other", at(30)}, {"com.spotify.client|A", at(1)}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseWinner(c.candidates, c.current, c.lastPlayed), c.expected) << c.what;
}

TEST(NowPlayingChoice, QuietPlayersStayShownPausedForTenMinutesWhileTheyRun)
{
    Machine machine;
    Chooser chooser;
    // Position and duration are set to values other than the defaults so that the paused copy can
    // be checked for keeping them.
    MediaItem tab = track(kChrome, "Lecture", true, MediaKind::video);
    tab.position = 75;
    tab.duration = 3600;
    tab.lookup = "Lecture";

    // This is the only sighting of the tab before it goes quiet, so the ten minutes count from 100
    // s.
    auto shown = chooser.apply({Candidate{tab, false}}, std::nullopt, at(100), machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->winner.item.playing);

    // The tab stops sending audio: shown paused, every other field as last seen.
    shown = chooser.apply({}, shown->source, at(700), machine.environment());
    ASSERT_TRUE(shown) << "exactly 600 s after it was seen it still shows";
    // Comparing whole items, with just the playing flag changed, proves that the position is still
    // 75 and was neither advanced nor reset.
    MediaItem paused = tab;
    paused.playing = false;
    EXPECT_EQ(shown->winner.item, paused);
    EXPECT_FALSE(shown->winner.shuffle);

    // Showing the tab at 700 s did not renew its time: 700.01 − 100 is 600.01 s, just over the
    // limit.
    EXPECT_FALSE(chooser.apply({}, shown->source, at(700.01), machine.environment()));
    EXPECT_TRUE(chooser.remembered().empty()) << "an expired entry is forgotten";

    // A browser that quits takes its tab with it at once.
    chooser.apply({Candidate{tab, false}}, std::nullopt, at(800), machine.environment());
    machine.running.erase(kChrome);
    EXPECT_FALSE(chooser.apply({}, std::nullopt, at(801), machine.environment()));
    // Running again is not enough. If the entry had merely been hidden while Chrome was away, it
    // would come back here, only 2 s after it was seen.
    machine.running.insert(kChrome);
    EXPECT_FALSE(chooser.apply({}, std::nullopt, at(802), machine.environment()))
        << "the entry went when the browser quit";
}

TEST(NowPlayingChoice, RememberedItemsJoinOnlyForQuietPlayersAndNeverForScriptedOnes)
{
    Machine machine;
    Chooser chooser;
    chooser.apply({candidate(kSpotify, "Song", true), candidate(kChrome, "Tab", true), candidate(kVlc, "Film", true)},
                  std::nullopt, at(0), machine.environment());
    EXPECT_EQ(chooser.remembered().size(), 2u) << "Spotify is read whole on every poll, never remembered";

    // VLC reports again (with a new title); Chrome went quiet; Spotify is gone.
    auto shown = chooser.apply({candidate(kVlc, "Film 2", false)}, Source{kVlc, "Artist"}, at(5), machine.environment());
    // VLC is passed as the current source, but it reports itself paused, so being shown already
    // gives it no advantage and the play history decides.
    ASSERT_TRUE(shown);
    // Nothing plays: "Tab" was last seen playing at 0, "Film 2" never was.
    EXPECT_EQ(shown->winner.item.title, "Tab");
    // The tab was playing when last reported; a remembered item comes back paused because its
    // player no longer reports it.
    EXPECT_FALSE(shown->winner.item.playing);
    EXPECT_EQ(chooser.remembered().at(kVlc).item.title, "Film 2") << "the reported item replaces the remembered one";

    // A player that reports again is shown as it reports, not as remembered.
    shown = chooser.apply({candidate(kChrome, "Tab", true)}, std::nullopt, at(6), machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->winner.item.title, "Tab");
    EXPECT_TRUE(shown->winner.item.playing);

    // Another platform's scripted players: nothing of theirs is remembered.
    Chooser linux;
    Chooser::Environment environment = machine.environment();
    // Replaces the default test for scripted players, under which Spotify counted as one above.
    // With this one "mpv" does, so its item is not kept although it was playing.
    environment.isScripted = [](std::string_view id) { return id == "mpv"; };
    linux.apply({candidate("mpv", "Tone", true, true)}, std::nullopt, at(0), environment);
    EXPECT_TRUE(linux.remembered().empty());
}

TEST(NowPlayingChoice, SourceNameShuffleAndArtworkRequests)
{
    Machine machine;
    Chooser chooser;

    auto shown = chooser.apply({candidate(kSpotify, "Song", true, true)}, std::nullopt, at(0), machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->source, (Source{kSpotify, "Spotify"})) << "the table's name wins over the application's";
    EXPECT_TRUE(shown->publishShuffle);
    EXPECT_TRUE(shown->winner.shuffle);
    // The key is the identifier, the title and a third part that is empty for these items, hence
    // the closing "|".
    EXPECT_EQ(shown->loadArtwork, "com.spotify.client|Song|");
    EXPECT_EQ(chooser.artworkKey(), "com.spotify.client|Song|");

    // Passing back the source that was just returned keeps both key and source the same, and only
    // then is the load skipped.
    shown = chooser.apply({candidate(kSpotify, "Song", true)}, shown->source, at(1), machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->loadArtwork, std::nullopt) << "the same track again asks for no artwork";

    // The same key from a source that is shown under another name is loaded again.
    shown = chooser.apply({candidate(kSpotify, "Song", true)}, Source{kSpotify, "Spotify (old)"}, at(2),
                          machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->loadArtwork, "com.spotify.client|Song|");

    // A browser is named by its application, without ".app"; its items leave shuffle alone.
    shown = chooser.apply({candidate(kChrome, "Tab", true)}, shown->source, at(3), machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->source, (Source{kChrome, "Google Chrome"}));
    EXPECT_FALSE(shown->publishShuffle);
    EXPECT_EQ(shown->loadArtwork, "com.google.Chrome|Tab|");

    // Without an installed application the artist names the player.
    shown = chooser.apply({candidate("org.example.player", "Tune", true)}, shown->source, at(4), machine.environment());
    // This identifier is not in the running set either; a player that reports itself is shown
    // regardless, as that set matters for remembered items.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->source, (Source{"org.example.player", "Artist"}));

    // A scripted player's video leaves shuffle alone too.
    Candidate video = candidate(kSpotify, "Podcast", true, true);
    video.item.kind = MediaKind::video;
    shown = chooser.apply({video}, std::nullopt, at(5), machine.environment());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->publishShuffle);

    // The key outlives every apply call in this test, so it takes an explicit clear to drop it.
    chooser.clear();
    EXPECT_EQ(chooser.artworkKey(), "");
}

TEST(NowPlayingClock, PositionRunsWithinTheTrackAndPausingFreezesIt)
{
    PositionClock clock;
    clock.rebase(100, at(10));
    // Base 100 plus the 5 s from 10 to 15 gives 105; when paused, the elapsed time is ignored and
    // the base itself is returned.
    EXPECT_DOUBLE_EQ(clock.position(true, 214, at(15)), 105);
    EXPECT_DOUBLE_EQ(clock.position(false, 214, at(15)), 100);
    // Unlimited, this would read 100 + 490 = 590.
    EXPECT_DOUBLE_EQ(clock.position(true, 214, at(500)), 214) << "never past the end";
    EXPECT_DOUBLE_EQ(clock.position(true, 0, at(15)), 0) << "no length reads 0 while playing";

    // The demo has no polls to correct it: pausing 100 s after it started must not jump
    // the timeline back to where it started.
    PositionClock demo;
    demo.rebase(kDemoStart, at(0));
    // The first argument is the state being left, so true means it was playing until now. The 100
    // s played are added to the start of 42 s, making 142 the new base.
    demo.switchPlaying(true, 214, at(100));
    EXPECT_DOUBLE_EQ(demo.position(false, 214, at(100)), 142);
    EXPECT_DOUBLE_EQ(demo.position(false, 214, at(160)), 142) << "paused stays put";
    // Leaving the pause keeps the position but moves the base time to 160. Without that, the
    // paused minute would count as played and the next reading would be 142 + 70 = 212, not 152.
    demo.switchPlaying(false, 214, at(160));
    EXPECT_DOUBLE_EQ(demo.position(true, 214, at(170)), 152) << "resuming runs on from the pause";
}

TEST(NowPlayingClock, DemoLoopsAtTheEnd)
{
    PositionClock clock;
    clock.rebase(kDemoStart, at(0));
    // 42 + 171.9 is 213.9, just short of the end, so the clock is left alone.
    clock.loopDemo(true, 214, at(171.9));
    EXPECT_DOUBLE_EQ(clock.position(true, 214, at(171.9)), 213.9);
    // 42 + 172 reaches 214 exactly, and reaching the end is enough to loop. The base becomes 0 at
    // 172 s, so 8 s later the position is 8.
    clock.loopDemo(true, 214, at(172));
    EXPECT_DOUBLE_EQ(clock.position(true, 214, at(172)), 0);
    EXPECT_DOUBLE_EQ(clock.position(true, 214, at(180)), 8);

    // Video and movie demos have no length: they stay at 0.
    PositionClock video;
    video.rebase(kDemoStart, at(0));
    video.loopDemo(true, 0, at(1));
    EXPECT_DOUBLE_EQ(video.position(true, 0, at(5)), 0);

    EXPECT_EQ(demoTrack(MediaKind::music).title, "Midnight Drive");
    // The length that the clock tests above pass in as 214.
    EXPECT_EQ(demoTrack(MediaKind::music).duration, 214);
    EXPECT_EQ(demoTrack(MediaKind::movie).artist, "Netflix");
}
