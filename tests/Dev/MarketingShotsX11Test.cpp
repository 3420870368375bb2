#include "Dev/MarketingShots.h"
#include "Features/Music/LyricsStore.h"
#include "Features/Music/MusicController.h"
#include "Notch/NotchState.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Log.h"
#include "Platform/QtWebClient.h"
#include "Platform/TextMeasurer.h"

#include "FakeLauncher.h"
#include "FakeWebServer.h"
#include "LogCount.h"
#include "ViewHarness.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A run as the program makes it, with the catalogue served by the fake server; the pictures
// are kept under build/shots/marketing-*.
struct MarketingShotsX11 : ::testing::Test {
    Log log{nullptr};
    Platform::SystemClock clock;
    Testing::ViewHarness harness;
    Platform::QtTextMeasurer measurer;
    Platform::QtWebClient web{clock};
    Testing::FakeWebServer server;
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    // The live lyrics store and music, shared with the shots through the engine.
    LyricsStore lyrics{web, Platform::WebServices::under(server.baseUrl())};
    MusicController music{clock};

    MarketingShots::Context context()
    {
        return {harness.engine(),
                harness.prefs(),
                nullptr,
                measurer,
                clock,
                web,
                Platform::WebServices::under(server.baseUrl()),
                entries,
                launcher};
    }

    std::optional<MarketingShots::Result> runInto(const QString& folder)
    {
        harness.provide(lyrics);
        harness.provide(music);
        std::optional<MarketingShots::Result> result;
        MarketingShots::run(QUrl::fromLocalFile(folder), context(), [&](MarketingShots::Result r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        return result;
    }

    static QString folder(const QString& name)
    {
        const QString path = QStringLiteral(QUILLMERE_SHOTS_ROOT) + "/" + name;
        QDir(path).removeRecursively();
        return path;
    }

    // Pixels of the generated cover's warm colours, and of the fixture's green.
    static int warm(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.alpha() == 255 && c.red() > 200 && c.green() < 170 && c.blue() < 200 ? 1 : 0;
            }
        return n;
    }
    static int green(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.alpha() == 255 && c.green() > 150 && c.red() < 80 && c.blue() < 80 ? 1 : 0;
            }
        return n;
    }
};

TEST_F(MarketingShotsX11, WithoutTheCatalogueEveryPictureIsWrittenWithTheGeneratedCover)
{
    const QString dir = folder("marketing-offline");
    const auto result = runInto(dir);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->written, 21);
    EXPECT_EQ(result->failed, 0);
    EXPECT_EQ(Testing::logCount(log, "Marketing shots: 21 written to " + dir + ", 0 failed"), 1);
    // Rendered with OpenGL, not the software scene graph, so the blurs and masks show.
    EXPECT_EQ(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);

    for (const QString& name : MarketingShots::shotNames()) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(dir + "/" + name + ".png");
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.hasAlphaChannel());
        // Transparent outside the rounded outline, black inside it under the cut-out.
        EXPECT_EQ(image.pixelColor(0, image.height() - 1).alpha(), 0);
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
        EXPECT_EQ(image.pixelColor(image.width() / 2, 1), QColor(Qt::black));
    }

    // Exactly the notch's size for the 220 × 38 cut-out used without a notch screen.
    const QSizeF base = MarketingShots::kFallbackBase;
    const std::pair<const char*, NotchPage> pages[] = {{"page-music", NotchPage::music},
                                                       {"page-stats", NotchPage::stats},
                                                       {"page-timers", NotchPage::timers},
                                                       {"page-files", NotchPage::files}};
    for (const auto& [name, page] : pages) {
        NotchState state(NotchState::Style::notch, base, 0, 0, harness.prefs());
        state.go(page);
        state.setIsOpen(true);
        EXPECT_EQ(QImage(dir + "/" + name + ".png").size(), state.openSize().toSize()) << name;
    }
    NotchState idle(NotchState::Style::notch, base, 0, 0, harness.prefs());
    EXPECT_EQ(QImage(dir + "/closed-idle.png").size(), idle.closedSize().toSize());

    // The first sample track shows the generated cover in its band.
    EXPECT_GT(warm(QImage(dir + "/closed-music.png")), 30);
    // The lyrics shot showed the second track's showcase lines; afterwards the shared store
    // follows the live track again (nothing playing here: no lines).
    EXPECT_TRUE(lyrics.lines().empty());
}

TEST_F(MarketingShotsX11, TheCatalogueArtworkIsFetchedAndShown)
{
    QImage art(600, 600, QImage::Format_ARGB32);
    art.fill(QColor(0, 200, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    art.save(&buffer, "PNG");
    const QByteArray base = server.baseUrl().toString().toUtf8();
    server.on("GET", "/artwork/search",
              Testing::FakeWebServer::Reply::json(
                  R"j({"results":[{"trackName":"Night Shift","artworkUrl100":")j" + base
                  + R"j(/artwork/wrong/100x100bb.png"},{"trackName":"Midnight Drive (Extended Mix)","artworkUrl100":")j"
                  + base + R"j(/artwork/cover/100x100bb.png"}]})j"));
    Testing::FakeWebServer::Reply image;
    image.headers = {{"Content-Type", "image/png"}};
    image.body = png;
    server.on("GET", "/artwork/cover/600x600bb.png", image);

    const QString dir = folder("marketing-fixture");
    const auto result = runInto(dir);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->written, 21);

    ASSERT_GE(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).queryItem("term"), "quillmere sessions midnight drive");
    EXPECT_EQ(server.requests().at(1).path, "/artwork/cover/600x600bb.png");
    const QImage band(dir + "/closed-music.png");
    EXPECT_GT(green(band), 30);
    EXPECT_EQ(warm(band), 0);
}

TEST_F(MarketingShotsX11, TheLogCountsThePicturesThatCouldNotBeWritten)
{
    // A file where the folder should be: nothing can be written into it.
    const QString dir = folder("marketing-blocked");
    QDir().mkpath(QFileInfo(dir).absolutePath());
    QFile blocker(dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const auto result = runInto(dir);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->written, 0);
    EXPECT_EQ(result->failed, 21);
    EXPECT_EQ(Testing::logCount(log, "Marketing shots: 0 written to " + dir + ", 21 failed"), 1);
    QFile::remove(dir);
}

} // namespace
