/*
 * Covers the parts of the marketing shots that can be tested without a window: reading an artwork
 * address out of a catalogue answer, building the search address, preparing the demo files and
 * making the second cover. Catalogue answers are literal bytes, so no server is needed. The demo
 * files are real files on disk, which their test overwrites before asking for them again.
 */
#include "Dev/MarketingShots.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct ArtworkCase {
    const char* what;
    QByteArray body;
    std::optional<QUrl> url;
};

TEST(MarketingShots, ArtworkAddressFromTheCatalogueAnswer)
{
    // In the first case the second track wins because its name starts with "Midnight Drive", and
    // 100x100bb in its address becomes 600x600bb. Unusable answers give nullopt, even a
    // well-formed address when its scheme is file.
    const ArtworkCase cases[] = {
        {"the first track whose name begins with the short title, at the large size",
         R"j({"results":[{"trackName":"Other","artworkUrl100":"https://a/1/100x100bb.jpg"},
                        {"trackName":"Midnight Drive (Live)","artworkUrl100":"https://a/2/100x100bb.jpg"}]})j",
         QUrl("https://a/2/600x600bb.jpg")},
        {"no name matches: the first result",
         R"j({"results":[{"trackName":"Other","artworkUrl100":"https://a/1/100x100bb.jpg"},{"trackName":7}]})j",
         QUrl("https://a/1/600x600bb.jpg")},
        {"an empty list", R"j({"results":[]})j", std::nullopt},
        {"no artwork key", R"j({"results":[{"trackName":"Midnight Drive"}]})j", std::nullopt},
        {"artwork that is not text", R"j({"results":[{"artworkUrl100":5}]})j", std::nullopt},
        {"another shape", R"j({"results":{"trackName":"Midnight Drive"}})j", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
        {"an address of another kind", R"j({"results":[{"artworkUrl100":"file:///etc/passwd"}]})j", std::nullopt},
    };
    for (const ArtworkCase& c : cases)
        EXPECT_EQ(MarketingShots::artworkUrl(c.body, "Midnight Drive"), c.url) << c.what;
}

TEST(MarketingShots, SearchAsksForFiveSongsByArtistAndShortTitle)
{
    const QUrl url = MarketingShots::searchUrl(Platform::WebServices::under(QUrl("http://127.0.0.1:9")));
    EXPECT_EQ(url.path(), "/artwork/search");
    // Decoded so that spaces compare as plain spaces; the order of the parameters matters too.
    EXPECT_EQ(url.query(QUrl::FullyDecoded), "term=quillmere sessions midnight drive&entity=song&limit=5");
}

TEST(MarketingShots, DemoFilesRewriteThePictureAndNotesAndKeepTheRest)
{
    const QList<QUrl> first = MarketingShots::demoFiles();
    ASSERT_EQ(first.size(), 4);
    QStringList names;
    for (const QUrl& url : first)
        names.append(url.fileName());
    EXPECT_EQ(names, QStringList({"Pitch deck.pdf", "Moodboard.png", "Notes.md", "Launch video.mov"}));

    // Spoils all four files, so the second call shows which ones it writes anew and which it
    // leaves alone.
    for (const QUrl& url : first) {
        QFile file(url.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("changed");
    }
    EXPECT_EQ(MarketingShots::demoFiles(), first);
    const auto read = [](const QUrl& url) {
        QFile file(url.toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(read(first[0]), "changed");
    // The text "changed" would load as a null image, so this size proves the picture was written
    // again.
    EXPECT_EQ(QImage(first[1].toLocalFile()).size(), QSize(300, 300));
    EXPECT_TRUE(read(first[2]).startsWith("# Launch notes\n\n- Record the notch demos\n"));
    EXPECT_EQ(read(first[3]), "changed");
}

TEST(MarketingShots, TheSecondTrackHasItsOwnCover)
{
    const QImage second = MarketingShots::secondCover();
    EXPECT_EQ(second.size(), QSize(300, 300));
    // Both covers are brought to one format first, so the difference must lie in the pixels and
    // not in how they are stored.
    EXPECT_NE(second.convertToFormat(QImage::Format_ARGB32),
              MarketingShots::cover().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(MarketingShots::shotNames().size(), 21);
}

} // namespace
