/*
 * Checks the parts of an artwork lookup that need no network: the media types to search for a
 * MediaKind, the cache key and query parameters for a term, and the reading of a reply. readReply
 * takes the first result's artworkUrl100, replaces its size marker with one that suits the kind,
 * and gives nullopt when the body lacks the expected shape.
 */
#include "NotchCore/ArtworkSearch.h"

#include <gtest/gtest.h>

using namespace NotchCore;
using namespace NotchCore::ArtworkSearch;

TEST(ArtworkSearch, CatalogueOrderKeysAndQuery)
{
    // Compared as vectors, so the order is checked too: movie comes before tvShow.
    EXPECT_EQ(mediaTypes(MediaKind::movie), (std::vector<std::string_view>{"movie", "tvShow"}));
    EXPECT_EQ(mediaTypes(MediaKind::music), (std::vector<std::string_view>{"music"}));
    EXPECT_EQ(mediaTypes(MediaKind::video), (std::vector<std::string_view>{"music"}));

    // The same term is one entry per kind; the term is kept as it is.
    EXPECT_EQ(cacheKey(MediaKind::music, " Dune | Part Two"), "music| Dune | Part Two");
    EXPECT_NE(cacheKey(MediaKind::music, "Dune"), cacheKey(MediaKind::movie, "Dune"));

    // The term keeps its & and = as they are; the pairs are not yet escaped for an address.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"term", "a&b=c"}, {"media", "tvShow"}, {"limit", "1"}};
    EXPECT_EQ(query("a&b=c", "tvShow"), expected);
}

TEST(ArtworkSearch, ReadsTheFirstResultsArtwork)
{
    // The two results differ in their path, a and b, so picking the wrong one shows in the
    // address.
    const std::string art = R"({"results":[{"artworkUrl100":"https://img.example/a/100x100bb.jpg"},)"
                            R"({"artworkUrl100":"https://img.example/b/100x100bb.jpg"}]})";
    struct Case {
        const char* what;
        std::string body;
        MediaKind kind;
        std::optional<std::string> address;
    };
    // For music and video 100x100bb becomes 600x600bb, for a movie the upright 400x600bb. One
    // element that is no object voids the whole reply, even when the first result is good.
    const Case cases[] = {
        {"music cover", art, MediaKind::music, "https://img.example/a/600x600bb.jpg"},
        {"video searches music", art, MediaKind::video, "https://img.example/a/600x600bb.jpg"},
        {"movie poster", art, MediaKind::movie, "https://img.example/a/400x600bb.jpg"},
        {"every marker", R"({"results":[{"artworkUrl100":"x/100x100bb/100x100bb.jpg"}]})", MediaKind::music,
         "x/600x600bb/600x600bb.jpg"},
        {"no marker: unchanged", R"({"results":[{"artworkUrl100":"https://img.example/cover.png"}]})", MediaKind::movie,
         "https://img.example/cover.png"},
        {"no results", R"({"resultCount":0,"results":[]})", MediaKind::music, std::nullopt},
        {"results not an array", R"({"results":{"artworkUrl100":"x"}})", MediaKind::music, std::nullopt},
        {"a result that is no object", R"({"results":[{"artworkUrl100":"x"}, 3]})", MediaKind::music, std::nullopt},
        {"artwork not a string", R"({"results":[{"artworkUrl100":100}]})", MediaKind::music, std::nullopt},
        {"no artwork field", R"({"results":[{"trackName":"x"}]})", MediaKind::music, std::nullopt},
        {"not an object", R"([{"artworkUrl100":"x"}])", MediaKind::music, std::nullopt},
        {"not JSON", "<html>Service Unavailable</html>", MediaKind::music, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readReply(c.body, c.kind), c.address) << c.what;
}
