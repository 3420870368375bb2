/*
 * Checks the lyrics code on fixed input: parsing of tagged and plain text, the queries for a
 * track, the reading of replies, the choice of the current line and the two demo sets. The
 * builders below make expected lines and replies, so whole lists and results are compared at once.
 * The two reply readers form a chain: an exact answer that gives nullopt means a search is still
 * needed, while a search answer gives a Result whose last field tells a failed request from a song
 * without lyrics.
 */
#include "NotchCore/Lyrics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using namespace NotchCore::Lyrics;

namespace {

// The id is the line's place in the finished list, so expected ids count up from 0 after sorting,
// not in the order of the source text.
LyricLine synced(int id, double time, std::string text)
{
    return LyricLine{id, time, std::move(text)};
}

// The missing time takes part in the comparison: a plain line does not equal a synced one that
// starts at 0 s.
LyricLine plain(int id, std::string text)
{
    return LyricLine{id, std::nullopt, std::move(text)};
}

// Connected and status 200, so that the body alone decides the outcome of a case.
Reply ok(std::string body)
{
    return Reply{true, 200, std::move(body)};
}

} // namespace

TEST(Lyrics, ParsesLrcTimeTags)
{
    const std::string text = "[ar:Some Artist]\n"
                              "[ti:Some Song]\r\n"
                              "[01:10.00]Second verse\n"
                              "[00:12.50][01:10.00] Chorus line \t\n"
                              "[00:20.00]\n"
                              "  [00:30.00]indented lines have no tags\n"
                              "[00:05:00]three parts is no time\n"
                              "[00:40.00][unclosed tag\n"
                              "[x:1][00:45.5]after a metadata tag\n"
                              "[-1:00]signs are no numbers\n"
                              "no tag at all\u2028[00:50]after a line separator\n"
                              "[:00:55]empty pieces are dropped";
    // A timed line without words becomes a note sign, so a pause still has an entry. Both 70 s
    // entries keep their source order, which needs a stable sort: "Second verse" stands one line
    // above the chorus.
    const std::vector<LyricLine> expected = {
        synced(0, 12.5, "Chorus line"),
        synced(1, 20, "\u266A"),
        synced(2, 40, "[unclosed tag"),
        synced(3, 45.5, "after a metadata tag"),
        synced(4, 50, "after a line separator"),
        synced(5, 55, "empty pieces are dropped"),
        synced(6, 70, "Second verse"),
        synced(7, 70, "Chorus line"),
    };
    EXPECT_EQ(parseLRC(text), expected) << "sorted by time, equal times in order of appearance";
    EXPECT_EQ(parseLRC(""), std::vector<LyricLine>{});
    // Text without time tags gives an empty list, not lines without a time; the reply cases below
    // expect the plain text to be used then.
    EXPECT_EQ(parseLRC("[by:someone]\nplain words"), std::vector<LyricLine>{});
}

TEST(Lyrics, PlainLinesAreTrimmedAndBlankOnesDropped)
{
    EXPECT_EQ(plainLines("First line \r\n\r\n\t Second\u00A0\u2003\n   \nThird\u0085Fourth\u000BFifth"),
              (std::vector<LyricLine>{plain(0, "First line"), plain(1, "Second"), plain(2, "Third"),
                                      plain(3, "Fourth"), plain(4, "Fifth")}));
}

TEST(Lyrics, RequestsForATrack)
{
    EXPECT_EQ(exactQuery("Song", "Band", "Album", 213.5),
              (QueryItems{{"track_name", "Song"}, {"artist_name", "Band"}, {"album_name", "Album"}, {"duration", "214"}}));
    EXPECT_EQ(wholeSeconds(213.4), "213");
    EXPECT_EQ(wholeSeconds(0), "0");
    // Rounding halves to even would give -2 here.
    EXPECT_EQ(wholeSeconds(-2.5), "-3") << "halves away from zero";
    EXPECT_EQ(wholeSeconds(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(wholeSeconds(std::nan("")), std::nullopt);
    // Finite, but far too large for an integer type, so a check for infinity and NaN alone would
    // not be enough.
    EXPECT_EQ(wholeSeconds(1e300), std::nullopt);
    // The three items are title, artist and album: an empty album is still sent.
    EXPECT_EQ(exactQuery("Live", "Band", "", std::nan("")).size(), 3u) << "no duration item without a whole number";

    struct Case {
        const char* title;
        const char* cleaned;
    };
    // Bracketed parts go only when they are closed, and a hyphen cuts the title only with spaces
    // around it. Curly single quotes become straight ones. The space left by a bracket at the
    // front stays, hence " Song".
    const Case cases[] = {
        {"Song (Remastered 2011) [Live] - Radio Edit", "Song"},
        {"Song (feat. Someone)", "Song"},
        {"Don\u2019t Stop \u2018Believin\u2019", "Don't Stop 'Believin'"},
        {"Song-Title - Mono", "Song-Title"},
        {"Song-Title", "Song-Title"},
        {"(Intro) Song", " Song"},
        {"Song (unclosed", "Song (unclosed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanedTitle(c.title), c.cleaned) << c.title;
    // The search uses the cleaned title and leaves out album and duration, so it is looser than
    // the exact query.
    EXPECT_EQ(searchQuery("Song (Live)", "Band"), (QueryItems{{"track_name", "Song"}, {"artist_name", "Band"}}));
    EXPECT_EQ(trackKey("Band", "Song"), "Band|Song");
}

TEST(Lyrics, ExactAnswerDecidesOnlyWhenItIsAnObject)
{
    struct Case {
        const char* what;
        Reply reply;
        std::optional<Result> expected;
    };
    // The status is checked before the body: the 404 and 500 bodies are valid JSON objects and
    // still lead to a search. Once an object arrives with status 200 the answer is final, even
    // without usable lyrics, and values of the wrong type count as missing.
    const std::vector<Case> cases = {
        {"synced lyrics", ok(R"({"syncedLyrics":"[00:01.00]Hi\n[00:02.00]There","plainLyrics":"Hi\nThere"})"),
         Result{State::synced, {synced(0, 1, "Hi"), synced(1, 2, "There")}, false}},
        {"empty synced text: the plain text", ok(R"({"syncedLyrics":"","plainLyrics":"Hi\n\n There "})"),
         Result{State::plain, {plain(0, "Hi"), plain(1, "There")}, false}},
        {"synced text without tags: the plain text", ok(R"({"syncedLyrics":"no tags","plainLyrics":"Hi"})"),
         Result{State::plain, {plain(0, "Hi")}, false}},
        {"synced text without tags and no plain text: none, final",
         ok(R"({"syncedLyrics":"no tags","plainLyrics":null})"), Result{State::none, {}, false}},
        {"an instrumental record: none, final", ok(R"({"instrumental":true,"syncedLyrics":null})"),
         Result{State::none, {}, false}},
        {"a record whose lyrics are no text", ok(R"({"syncedLyrics":5,"plainLyrics":["Hi"]})"),
         Result{State::none, {}, false}},
        {"not found: search", Reply{true, 404, R"({"code":404,"name":"TrackNotFound"})"}, std::nullopt},
        {"a server error: search", Reply{true, 500, "{}"}, std::nullopt},
        {"no connection: search", Reply{false, 0, ""}, std::nullopt},
        {"a body that is no JSON: search", ok("<html>"), std::nullopt},
        {"a body that is no object: search", ok(R"([{"syncedLyrics":"[00:01]x"}])"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readExactReply(c.reply), c.expected) << c.what;
}

TEST(Lyrics, SearchAnswerTellsFailureFromNoLyrics)
{
    // The delimiter json is needed because (Live) is followed by a quote, which would end a plain
    // R"( literal. The second result has an empty synced text and is passed over, so the third one
    // wins.
    const std::string results = R"json([
        {"trackName":"Song","plainLyrics":"Only plain"},
        {"trackName":"Song (Live)","syncedLyrics":"","plainLyrics":"x"},
        {"trackName":"Song","syncedLyrics":"[00:03.00]Synced"}
    ])json";
    EXPECT_EQ(readSearchReply(ok(results)), (Result{State::synced, {synced(0, 3, "Synced")}, false}))
        << "the first result with synced lyrics, even when it is not the first";
    EXPECT_EQ(readSearchReply(ok(R"([{"plainLyrics":"Only plain"},{"plainLyrics":"Second"}])")),
              (Result{State::plain, {plain(0, "Only plain")}, false}))
        << "without synced lyrics, the first result";

    // These two differ only in the last field, the one that marks a request as failed.
    const Result noLyrics{State::none, {}, false};
    const Result failed{State::none, {}, true};
    struct Case {
        const char* what;
        Reply reply;
        Result expected;
    };
    // An unusable body with status 200 means no lyrics, not a failure. One element that is no
    // object spoils the whole array, even behind a result with synced lyrics. With status 503 even
    // a valid empty array counts as failed.
    const std::vector<Case> cases = {
        {"no results", ok("[]"), noLyrics},
        {"a body that is no array", ok(R"({"syncedLyrics":"[00:01]x"})"), noLyrics},
        {"an array holding something else", ok(R"([{"syncedLyrics":"[00:01]x"}, 3])"), noLyrics},
        {"a body that is no JSON", ok("[{"), noLyrics},
        {"no connection or a time-out", Reply{false, 0, ""}, failed},
        {"a server error", Reply{true, 503, "[]"}, failed},
        {"refused for too many requests", Reply{true, 429, ""}, failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSearchReply(c.reply), c.expected) << c.what;
}

TEST(Lyrics, CurrentLineLeadsByAQuarterSecond)
{
    const std::vector<LyricLine> lines = {synced(0, 12.5, "a"), synced(1, 20, "b"), synced(2, 20, "c"), synced(3, 30, "d")};
    struct Case {
        double position;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {0, std::nullopt}, {12.2, std::nullopt}, {12.25, 0}, {19.7, 0}, {19.75, 2}, {29.9, 3}, {500, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(currentIndex(State::synced, lines, c.position), c.expected) << c.position;
    EXPECT_EQ(currentIndex(State::plain, {plain(0, "a")}, 100), std::nullopt);
    EXPECT_EQ(currentIndex(State::loading, lines, 100), std::nullopt);
    EXPECT_EQ(currentIndex(State::synced, {}, 100), std::nullopt);
}

TEST(Lyrics, DemoSets)
{
    for (const auto* set : {&demoLyrics(), &showcaseLyrics()}) {
        ASSERT_EQ(set->size(), 8u);
        for (std::size_t i = 0; i < set->size(); ++i) {
            EXPECT_EQ((*set)[i].id, int(i));
            EXPECT_DOUBLE_EQ(*(*set)[i].time, 38 + 4.5 * double(i));
            EXPECT_FALSE((*set)[i].text.empty());
        }
    }
    // Compares addresses, so the functions must return references to lasting sets, not copies.
    EXPECT_EQ(&demoLyricsFor(kShowcaseTitle), &showcaseLyrics());
    EXPECT_EQ(&demoLyricsFor("Midnight Drive"), &demoLyrics());
    EXPECT_NE(demoLyrics(), showcaseLyrics());
}
