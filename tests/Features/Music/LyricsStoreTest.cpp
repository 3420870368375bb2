/*
 * Runs a LyricsStore against a local fake web server and checks the lyrics it shows and the
 * requests it makes for them. A test sets the replies of the exact and the search route, loads a
 * track, and lets the event loop run until the store has left its loading state. The store asks
 * the exact route first and turns to the search when that gives no record. The server's request
 * log and the answers the store keeps both last for the whole test, so a count of requests needs
 * the log cleared first and a title that is new or deliberately reused.
 */
#include "Features/Music/LyricsStore.h"
#include "FakeClock.h"
#include "FakeWebServer.h"
#include "Platform/QtWebClient.h"
#include "Platform/WebServices.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using State = LyricsStore::State;
using Testing::FakeWebServer;

namespace {

constexpr int kWaitMs = 5000;

// The answer of the exact route: one JSON object, where an empty string stands for lyrics of that
// kind being absent.
QByteArray record(const QString& synced, const QString& plain)
{
    return QJsonDocument(QJsonObject{{"syncedLyrics", synced}, {"plainLyrics", plain}}).toJson();
}

QByteArray results(const QList<QPair<QString, QString>>& records)
{
    QJsonArray list;
    // A null QString becomes a JSON null while "" stays an empty string, so the cases can cover
    // both ways a search result may lack synced text.
    for (const auto& [synced, plain] : records)
        list.append(
            QJsonObject{{"syncedLyrics", synced.isNull() ? QJsonValue() : QJsonValue(synced)}, {"plainLyrics", plain}});
    return QJsonDocument(list).toJson();
}

QStringList texts(const LyricsStore& store)
{
    QStringList list;
    for (const auto& line : store.lines())
        list << QString::fromStdString(line.text);
    return list;
}

class LyricsStoreTest : public ::testing::Test {
protected:
    // Loads a track and waits for the lookup's end.
    void load(const QString& title, const QString& artist = QStringLiteral("Artist"), double duration = 200)
    {
        // Album and demo flag are fixed here; a test that needs others calls the store itself. A
        // track whose answer is kept may be done when this returns, and the wait then ends at
        // once.
        store.load(title, artist, QStringLiteral("Album"), duration, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.state() != State::loading; }, kWaitMs));
    }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const auto& request : server.requests())
            list << request.path;
        return list;
    }

    Testing::FakeClock clock;
    // The order of these members matters: the service addresses are built from the running
    // server's base URL, and the store, declared last, is destroyed before the web client it was
    // given.
    FakeWebServer server{clock};
    Platform::QtWebClient web{clock};
    Platform::WebServices services = Platform::WebServices::under(server.baseUrl());
    LyricsStore store{web, services};
};

} // namespace

TEST_F(LyricsStoreTest, TheExactRequestDecidesWhenItFindsARecord)
{
    // Two time tags on one line give two lines, and the tag without text gives a note sign. Sorted
    // by time that is Hello at 12.5, the note at 20 and Hello again at 1 * 60 + 10 = 70.
    server.on("GET", "/lyrics/api/get", FakeWebServer::Reply::json(record("[00:12.50][01:10.00]Hello\n[00:20]\n", "")));
    EXPECT_EQ(store.state(), State::idle);
    store.load(QStringLiteral("Song (Live) [2019] - Remastered"), QStringLiteral("Band"), QStringLiteral("Record"),
               213.5, false);
    // The request is only under way when load returns; its answer needs the event loop, which runs
    // in the wait below.
    EXPECT_EQ(store.state(), State::loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.state() == State::synced; }, kWaitMs));
    EXPECT_EQ(texts(store), (QStringList{"Hello", "\u266A", "Hello"}));
    EXPECT_EQ(store.lines()[2].time, 70.0);

    // One request means the search was not asked. The exact request carries the title as given,
    // brackets and suffix included, and the duration as a whole number: 213.5 goes out as 214.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& get = server.requests()[0];
    EXPECT_EQ(get.path, "/lyrics/api/get");
    EXPECT_EQ(get.queryItems,
              (QList<QPair<QString, QString>>{{"track_name", "Song (Live) [2019] - Remastered"},
                                              {"artist_name", "Band"},
                                              {"album_name", "Record"},
                                              {"duration", "214"}}));
    EXPECT_EQ(get.header("User-Agent"), "Quillmere/" + QByteArray(QUILLMERE_TEST_VERSION));

    // The line a quarter second ahead of the position is current.
    EXPECT_EQ(store.currentIndex(12.2), -1);
    // With the lead, 12.2 counts as 12.45 and is still before the first line, 12.25 counts as 12.5
    // and just reaches it, and 69.8 counts as 70.05, past the last line's 70.
    EXPECT_EQ(store.currentIndex(12.25), 0);
    EXPECT_EQ(store.currentIndex(69.8), 2);
}

TEST_F(LyricsStoreTest, WhatTheAnswersGive)
{
    // A row of replies and what must come of them. A count of 1 says the exact answer settled the
    // matter, 2 that the search was asked as well.
    struct Case {
        const char* what;
        FakeWebServer::Reply exact;
        FakeWebServer::Reply search;
        State state;
        QStringList lines;
        int requests;
    };
    // The first row also shows how plain text is split: lines are trimmed of spaces, tabs and the
    // carriage return, and blank ones are dropped. In the third row the search holds a synced line
    // that must not appear, since an empty record still counts as found.
    const Case cases[] = {
        {"plain when the synced text is empty",
         FakeWebServer::Reply::json(record("", "  One \r\n\n\tTwo\t\n")),
         FakeWebServer::Reply::json("[]"),
         State::plain,
         {"One", "Two"},
         1},
        {"plain when the synced text has no time tag",
         FakeWebServer::Reply::json(record("[ar:Band]\nno tags", "Words")),
         FakeWebServer::Reply::json("[]"),
         State::plain,
         {"Words"},
         1},
        {"a record without lyrics is final",
         FakeWebServer::Reply::json(record("", "")),
         FakeWebServer::Reply::json(results({{"[00:01]Never", ""}})),
         State::none,
         {},
         1},
        {"not found: the search's first synced result",
         FakeWebServer::Reply::json(R"({"code":404})", 404),
         FakeWebServer::Reply::json(results({{QString(), "Plain first"}, {"[00:05]Synced second", ""}})),
         State::synced,
         {"Synced second"},
         2},
        {"not found: the first result without synced ones",
         FakeWebServer::Reply::json("{}", 404),
         FakeWebServer::Reply::json(results({{"", "First"}, {"", "Second"}})),
         State::plain,
         {"First"},
         2},
        {"an answer that is no object: the search",
         FakeWebServer::Reply::json("[1,2]"),
         FakeWebServer::Reply::json("[]"),
         State::none,
         {},
         2},
    };
    int n = 0;
    for (const Case& c : cases) {
        server.on("GET", "/lyrics/api/get", c.exact);
        server.on("GET", "/lyrics/api/search", c.search);
        server.clearRequests();
        // Each row needs a title of its own. With a repeated one the store would show the kept
        // answer of the row before and send no request.
        load(QStringLiteral("Title %1").arg(++n));
        EXPECT_EQ(store.state(), c.state) << c.what;
        EXPECT_EQ(texts(store), c.lines) << c.what;
        EXPECT_EQ(server.requests().size(), c.requests) << c.what;
        if (c.state == State::plain) {
            // Plain lines carry no times, so no position, however late, makes one current.
            EXPECT_EQ(store.currentIndex(1e6), -1) << c.what;
        }
    }
}

TEST_F(LyricsStoreTest, TheSearchUsesTheCleanedTitle)
{
    server.on("GET", "/lyrics/api/get", FakeWebServer::Reply::json("", 404));
    server.on("GET", "/lyrics/api/search", FakeWebServer::Reply::json("[]"));
    load(QStringLiteral("Don\u2019t Stop (Live) [Remastered 2011] - Single Version"), QStringLiteral("Band"), qQNaN());
    EXPECT_EQ(paths(), (QList<QByteArray>{"/lyrics/api/get", "/lyrics/api/search"}));
    EXPECT_EQ(server.requests()[0].queryItem("duration"), QString()) << "a duration that is no number is left out";
    // The search sends title and artist alone. The curly apostrophe becomes a straight one, and
    // the bracketed parts and the suffix after the dash are gone.
    EXPECT_EQ(server.requests()[1].queryItems,
              (QList<QPair<QString, QString>>{{"track_name", "Don't Stop"}, {"artist_name", "Band"}}));
}

TEST_F(LyricsStoreTest, AnswersAreKeptButAnUnreachableServiceIsAskedAgain)
{
    server.on("GET", "/lyrics/api/get", FakeWebServer::Reply::json(record("", "Kept")));
    load(QStringLiteral("Kept"));
    // Another track has to come between, or loading "Kept" again would be the same track still on
    // show and would not test the kept answers.
    load(QStringLiteral("Other"));
    server.clearRequests();
    load(QStringLiteral("Kept"));
    EXPECT_EQ(store.state(), State::plain);
    EXPECT_EQ(texts(store), QStringList{"Kept"});
    EXPECT_TRUE(server.requests().isEmpty()) << "a kept track asks nothing";

    // The same track again, also with another album or as the demo, changes nothing.
    QSignalSpy changes(&store, &LyricsStore::changed);
    // Title and artist decide whether it is the same track, so the differing album, duration and
    // demo flag do not start a new lookup.
    store.load(QStringLiteral("Kept"), QStringLiteral("Artist"), QStringLiteral("Live album"), 10, true);
    EXPECT_TRUE(changes.isEmpty());

    // Offline: nothing to show now, but the track is asked again later.
    server.on("GET", "/lyrics/api/get", FakeWebServer::Reply::closed());
    server.on("GET", "/lyrics/api/search", FakeWebServer::Reply::closed());
    server.clearRequests();
    load(QStringLiteral("Offline"));
    // The state is the same as for a track without lyrics; the difference shows only when the
    // track is loaded again.
    EXPECT_EQ(store.state(), State::none);
    // Both requests were tried (the web client may try a dropped connection twice).
    const QList<QByteArray> tried = paths();
    // Compared as sets, so that a repeated attempt on either route does not matter.
    EXPECT_EQ(QSet<QByteArray>(tried.begin(), tried.end()),
              (QSet<QByteArray>{"/lyrics/api/get", "/lyrics/api/search"}));
    server.on("GET", "/lyrics/api/get", FakeWebServer::Reply::json(record("", "Back online")));
    // "Other" was answered earlier and is kept, so this moves the store off "Offline" without
    // depending on the server's replies.
    load(QStringLiteral("Other"));
    server.clearRequests();
    load(QStringLiteral("Offline"));
    EXPECT_EQ(texts(store), QStringList{"Back online"});
    EXPECT_EQ(paths(), QList<QByteArray>{"/lyrics/api/get"});

    // The service saying it has nothing is an answer, and kept.
    server.on("GET", "/lyrics/api/get", FakeWebServer::Reply::json("", 404));
    server.on("GET", "/lyrics/api/search", FakeWebServer::Reply::json("[]"));
    load(QStringLiteral("Unknown"));
    load(QStringLiteral("Other"));
    server.clearRequests();
    load(QStringLiteral("Unknown"));
    EXPECT_EQ(store.state(), State::none);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LyricsStoreTest, ANewerTrackCancelsTheLookupInFlight)
{
    // One route serves both tracks: "Slow" is left without an answer, so its lookup stays open for
    // as long as nobody cancels it.
    server.on("GET", "/lyrics/api/get", [](const FakeWebServer::Request& request) {
        if (request.queryItem("track_name") == QLatin1String("Slow"))
            return FakeWebServer::Reply::silent();
        return FakeWebServer::Reply::json(record("", "Fast"));
    });
    store.load(QStringLiteral("Slow"), QStringLiteral("Artist"), {}, 100, false);
    // The older request must have reached the server first; otherwise there might be no connection
    // whose closing could be seen.
    ASSERT_TRUE(server.waitForRequests(1));
    load(QStringLiteral("Fast"));
    EXPECT_EQ(texts(store), QStringList{"Fast"});
    EXPECT_TRUE(server.waitForClientClosures(1)) << "the older request is aborted";

    // The cancelled lookup left nothing behind: the track is looked up when shown again.
    server.clearRequests();
    store.load(QStringLiteral("Slow"), QStringLiteral("Artist"), {}, 100, false);
    // Had the cancelled lookup been kept as an answer, the store would not be loading here and no
    // new request would come.
    EXPECT_EQ(store.state(), State::loading);
    EXPECT_TRUE(server.waitForRequests(1));
}

TEST_F(LyricsStoreTest, TheDemoServesBuiltInLines)
{
    // The demo's lines are there as soon as load returns, so nothing is waited for. The title
    // picks between the showcase lines and the general ones.
    store.load(QString::fromLatin1(NotchCore::Lyrics::kShowcaseTitle.data()), QStringLiteral("Demo"), {}, 0, true);
    EXPECT_EQ(store.state(), State::synced);
    EXPECT_EQ(store.lines(), NotchCore::Lyrics::showcaseLyrics());
    store.load(QStringLiteral("Any other"), QStringLiteral("Demo"), {}, 0, true);
    EXPECT_EQ(store.lines(), NotchCore::Lyrics::demoLyrics());
    ASSERT_EQ(store.lines().size(), 8u);
    EXPECT_EQ(store.lines().front().time, 38.0);
    EXPECT_EQ(store.lines().back().time, 69.5);
    // With the quarter second lead 42.25 counts as 42.5, which is in the second line.
    EXPECT_EQ(store.currentIndex(42.25), 1);
    EXPECT_TRUE(server.requests().isEmpty());
    // The variant list has to carry the same times as the typed lines.
    const QVariantMap first = store.lineList().front().toMap();
    EXPECT_EQ(first.value("time").toDouble(), 38.0);
}
