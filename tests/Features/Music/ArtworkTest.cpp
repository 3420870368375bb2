/*
 * Drives a MusicController with prepared poll results and checks which image it shows, which tints
 * follow and which requests reach a local fake web server. A test puts an item into Sources, and
 * tick() moves the fake clock one poll period on and waits until the poll has been applied.
 * Downloads and catalogue lookups then finish on the event loop, so the tests wait for their
 * results instead of reading them at once. Polls and delayed server replies run on two separate
 * clocks, so a reply can be held back while the track changes.
 */
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeMediaPlayers.h"
#include "FakeWebServer.h"
#include "Features/Music/ArtworkSearch.h"
#include "Features/Music/MusicController.h"
#include "Platform/QtWebClient.h"
#include "Platform/WebServices.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

using NotchCore::MediaItem;
using Kind = NotchCore::MediaKind;
using NotchCore::NowPlaying::Candidate;
using Testing::FakeWebServer;

namespace {

// Limit in real milliseconds for one wait. A wait ends as soon as its condition holds, so the full
// time is spent only when something has failed.
constexpr int kWaitMs = 5000;

// Encodes a single-colour 8 × 8 image in memory. PNG is lossless, so a test can compare a decoded
// pixel with the exact colour it passed in here.
QByteArray png(const QColor& colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The delay counts on the server's clock, not in real time: with 2.0 the reply stays back until
// the test advances serverClock by 2.
FakeWebServer::Reply image(const QColor& colour, double delay = 0)
{
    FakeWebServer::Reply reply;
    reply.headers = {{"Content-Type", "image/png"}};
    reply.body = png(colour);
    reply.delay = delay;
    return reply;
}

// A catalogue answer with one result. The address goes into the JSON unescaped, so it must hold no
// quotes or backslashes.
QByteArray found(const QString& art)
{
    return QStringLiteral(R"({"resultCount":1,"results":[{"artworkUrl100":"%1"}]})").arg(art).toUtf8();
}

// Passes requests on and counts the answers handed back, so a test can wait until a late
// answer has been seen (and dropped) by its receiver.
class CountingWeb final : public Platform::WebClient {
public:
    // Keeps a reference, so the wrapped client has to outlive this one. In the fixture the order
    // of declaration sees to that.
    explicit CountingWeb(Platform::WebClient& inner) : m_inner(inner) { }

    Platform::WebHandle send(const Platform::WebRequest& request, QObject* context,
                             std::function<void(const Platform::WebResponse&)> done) override
    {
        // The receiver runs before the count goes up. Once a test sees the new count, the receiver
        // has already dealt with that answer, so a missing effect means it was dropped and not
        // merely pending.
        return m_inner.send(request, context, [this, done = std::move(done)](const Platform::WebResponse& response) {
            done(response);
            ++answered;
        });
    }
    // Streams pass through uncounted; `answered` covers send() alone.
    Platform::WebHandle stream(const Platform::WebRequest& request, QObject* context,
                               Platform::WebStream callbacks) override
    {
        return m_inner.stream(request, context, std::move(callbacks));
    }

    int answered = 0;

private:
    Platform::WebClient& m_inner;
};

// Hands the controller whatever poll the test last set with show(). The lock lets read() run on
// another thread than show() without seeing a half-built poll.
class Sources final : public NowPlayingSources {
public:
    NowPlayingPoll read(double) const override
    {
        std::lock_guard lock(mutex);
        return poll;
    }

    void show(const MediaItem& item, bool scripted = false)
    {
        std::lock_guard lock(mutex);
        // Starts from an empty poll, so a `scripted` mark left by the previous item cannot carry
        // over to this one.
        poll = {};
        poll.candidates.push_back(Candidate{item, false});
        poll.running = {item.bundleID};
        poll.names = {{item.bundleID, "Player"}};
        if (scripted)
            poll.scripted = {item.bundleID};
    }

    // Mutable because read() is const and still has to lock it.
    mutable std::mutex mutex;
    NowPlayingPoll poll;
};

// A playing item with two possible ways to a picture: `art` is a direct address, `lookup` a term
// for the catalogue search. All items share one bundle ID unless a test changes it, so the title
// tells two tracks apart.
MediaItem track(const std::string& title, std::optional<std::string> art, std::optional<std::string> lookup = {},
                Kind kind = Kind::music)
{
    MediaItem item;
    item.bundleID = "firefox";
    item.title = title;
    item.artist = "Artist";
    item.duration = 200;
    item.playing = true;
    item.kind = kind;
    item.artURL = std::move(art);
    item.lookup = std::move(lookup);
    return item;
}

// Allows 0.01 per channel, about 2.5 steps of 255, because colours computed through HSV are
// rounded. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01
        && std::abs(a.blueF() - b.blueF()) < 0.01;
}

class ArtworkTest : public ::testing::Test {
protected:
    std::string address(const QString& path) const
    {
        return server.baseUrl().toString().toStdString() + path.toStdString();
    }

    // Runs the next poll and waits for it to be applied.
    void tick()
    {
        // The spy exists before the clock moves, so a poll that finishes straight away is still
        // caught. A failed assertion here leaves only tick(); the calling test runs on.
        QSignalSpy polled(&music, &MusicController::polled);
        clock.advance(MusicController::kPollSeconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !polled.isEmpty(); }, kWaitMs));
    }

    // Request targets in the order the server lists them, with their percent-encoding kept, so a
    // test can check order and spelling in one comparison.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const auto& request : server.requests())
            list << request.path + (request.query.isEmpty() ? QByteArray() : "?" + request.query);
        return list;
    }

    Testing::FakeClock clock;
    Testing::FakeClock serverClock; // holds late answers back independently of the polls
    FakeWebServer server{serverClock};
    Platform::QtWebClient qtWeb{clock};
    CountingWeb web{qtWeb};
    Platform::WebServices services = Platform::WebServices::under(server.baseUrl());
    ArtworkSearch search{web, services};
    Sources sources;
    // Declared last because it points to sources, web and search: members are destroyed in reverse
    // order, so the controller goes before the objects it uses.
    MusicController music{clock, MusicController::Wires{&sources, nullptr, nullptr, nullptr, &web, &search}};
};

} // namespace

TEST_F(ArtworkTest, ColoursFollowTheArtwork)
{
    struct Case {
        const char* what;
        QImage image;
        QColor tint;
        QColor card;
    };
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    // Pure red has saturation 1 and brightness 1. The tint expects saturation 0.6 at full
    // brightness, the card 0.5 at brightness 0.52, so red tests the upper limits as black tests
    // the floors.
    const Case cases[] = {
        {"no artwork", QImage(), QColor::fromRgbF(0.62f, 0.62f, 0.62f), QColor::fromRgbF(0.22f, 0.22f, 0.22f)},
        // Black: saturation raised to the floors, brightness 0.58 and 0.52, hue red (0).
        {"black", black, QColor::fromHsvF(0, 0.25f, 0.58f), QColor::fromHsvF(0, 0.2f, 0.52f)},
        {"red", red, QColor::fromHsvF(0, 0.6f, 1), QColor::fromHsvF(0, 0.5f, 0.52f)},
    };
    for (const Case& c : cases) {
        // A new spy for each case, so the count of one belongs to this setArtwork() alone. Even
        // the first case, an empty image, has to announce its tint.
        QSignalSpy tints(&music, &MusicController::tintChanged);
        music.setArtwork(c.image);
        EXPECT_EQ(tints.size(), 1) << c.what;
        EXPECT_TRUE(near(music.tint(), c.tint)) << c.what << " tint " << music.tint().name().toStdString();
        EXPECT_TRUE(near(music.cardTint(), c.card)) << c.what << " card " << music.cardTint().name().toStdString();
    }
}

TEST_F(ArtworkTest, ALateDownloadIsDroppedAfterATrackChange)
{
    server.on("GET", "/first.png", image(Qt::red, 2.0));
    server.on("GET", "/second.png", image(Qt::blue));

    sources.show(track("First", address("/first.png")));
    tick();
    // The first download must really be under way before the track changes; otherwise there would
    // be no late answer to drop.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(music.artwork().isNull()) << "grey while the download runs";

    sources.show(track("Second", address("/second.png")));
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !music.artwork().isNull(); }, kWaitMs));
    EXPECT_EQ(music.artwork().pixelColor(0, 0), QColor(Qt::blue));

    // The first track's image arrives now, for a track no longer shown.
    QSignalSpy artworks(&music, &MusicController::artworkChanged);
    serverClock.advance(2.0);
    // The blue image was answer 1 and the held-back red one is answer 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web.answered == 2; }, kWaitMs));
    EXPECT_TRUE(artworks.isEmpty());
    EXPECT_EQ(music.artwork().pixelColor(0, 0), QColor(Qt::blue));

    // The same item on later polls loads nothing again.
    tick();
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ArtworkTest, AnItemWithoutAnAddressIsLookedUpInTheCatalogueOrder)
{
    // The film is no "movie" in the catalogue but a series; its answer has an error status.
    server.on("GET", "/artwork/search", [this](const FakeWebServer::Request& request) {
        // An empty result for "movie" makes the search go on to "tvShow", which is why two
        // searches come before the image request below.
        if (request.queryItem("media") == QLatin1String("movie"))
            return FakeWebServer::Reply::json(R"({"resultCount":0,"results":[]})");
        // The catalogue names a 100x100bb picture and the search swaps the size by kind: 400x600bb
        // for the film here, 600x600bb for music further down.
        return FakeWebServer::Reply::json(found(server.baseUrl().toString() + "/art/100x100bb.jpg"), 500);
    });
    server.on("GET", "/art/400x600bb.jpg", image(QColor(0, 200, 0)));

    sources.show(track("Dune: Part Two", std::nullopt, "Dune: Part Two", Kind::movie));
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !music.artwork().isNull(); }, kWaitMs));
    EXPECT_EQ(paths(),
              (QList<QByteArray>{
                  "/artwork/search?term=Dune%3A%20Part%20Two&media=movie&limit=1",
                  "/artwork/search?term=Dune%3A%20Part%20Two&media=tvShow&limit=1",
                  "/art/400x600bb.jpg",
              }));

    // Found once, the address is kept: the same term and kind ask the catalogue no more.
    server.clearRequests();
    bool answered = false;
    // The callback writes to a local by reference, so the test has to wait for the answer before
    // it goes on.
    search.find(QStringLiteral("Dune: Part Two"), Kind::movie, &music, [&](const std::optional<QUrl>& url) {
        answered = true;
        EXPECT_EQ(url, QUrl(server.baseUrl().toString() + "/art/400x600bb.jpg"));
    });
    EXPECT_FALSE(answered) << "answers never come inside the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
    EXPECT_TRUE(server.requests().isEmpty());

    // Another kind is another entry: music asks the music catalogue once.
    answered = false;
    search.find(QStringLiteral("Dune: Part Two"), Kind::music, &music, [&](const std::optional<QUrl>& url) {
        answered = true;
        EXPECT_EQ(url, QUrl(server.baseUrl().toString() + "/art/600x600bb.jpg"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
    EXPECT_EQ(paths(), QList<QByteArray>{"/artwork/search?term=Dune%3A%20Part%20Two&media=music&limit=1"});
}

TEST_F(ArtworkTest, AFailedLookupIsAskedAgain)
{
    server.on("GET", "/artwork/search", FakeWebServer::Reply::closed());
    // Two layers keep two states apart: an empty outer value means the callback has not run yet,
    // an empty inner one that it ran and found no address.
    std::optional<std::optional<QUrl>> answer;
    const auto ask = [&] {
        answer.reset();
        search.find(QStringLiteral("Nowhere"), Kind::music, &music,
                    [&](const std::optional<QUrl>& url) { answer = url; });
        return QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs);
    };
    ASSERT_TRUE(ask());
    EXPECT_EQ(*answer, std::nullopt);
    // (The web client may try a dropped connection twice, so only growth counts.)
    const auto asked = server.requests().size();
    EXPECT_GE(asked, 1);
    ASSERT_TRUE(ask());
    // Unlike a found address, a failure is not kept, so the second question has to reach the
    // server again.
    EXPECT_GT(server.requests().size(), asked);
}

TEST_F(ArtworkTest, OnlyABusPlayerMayPointAtALocalFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cover.png"));
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(QColor(255, 0, 0));
    ASSERT_TRUE(cover.save(file));
    const std::string local = QUrl::fromLocalFile(file).toString().toStdString();

    // A page that names a file on this computer gets no artwork from it.
    QSignalSpy artworks(&music, &MusicController::artworkChanged);
    sources.show(track("Page", local));
    tick();
    QCoreApplication::processEvents(); // a local file's image would be waiting here
    EXPECT_EQ(artworks.size(), 1) << "only the load's own reset";

    MediaItem played = track("Played", local);
    played.bundleID = "mpv";
    // The same file address as before, but now the item's ID is listed in poll.scripted, and the
    // picture is loaded. The tint below is the one for pure red.
    sources.show(played, true);
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !music.artwork().isNull(); }, kWaitMs));
    EXPECT_TRUE(near(music.tint(), QColor::fromHsvF(0, 0.6f, 1)));
}

TEST_F(ArtworkTest, AMediaKeyReadsABusPlayerAgainSoon)
{
    MediaItem played = track("Played", std::nullopt);
    played.bundleID = "mpv";
    sources.show(played, true);
    // This poll makes the player current. It comes before the spy, so it is not mistaken for the
    // one the key asks for.
    tick();
    QSignalSpy polled(&music, &MusicController::polled);
    Testing::FakeEventMonitor monitor;
    QObject::connect(&monitor, &Platform::EventMonitor::mediaKeyPressed, &music, [&] { music.mediaKeyPressed(); });
    emit monitor.mediaKeyPressed(Platform::EventMonitor::MediaKey::next);
    // Moves the clock by the re-poll delay instead of the poll period that tick() uses, so the
    // key's own schedule is what gets tested.
    clock.advance(MusicController::kCommandRepollSeconds);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !polled.isEmpty(); }, kWaitMs));
}
