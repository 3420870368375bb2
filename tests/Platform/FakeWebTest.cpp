// The fakes that every web test stands on: the fixture form of the fake server, its
// standalone program, and the socket-free client.

#include "FakeClock.h"
#include "FakeWebClient.h"
#include "FakeWebServer.h"
#include "Platform/QtWebClient.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using Platform::WebRequest;
using Platform::WebResponse;

namespace {

// Sends one request and runs the event loop until its callback has fired, for at most 5 s. A
// timeout is recorded as a failure and yields a default response, so the caller's checks go on
// without touching an empty optional. EXPECT is used because ASSERT cannot stand in a function
// that returns a value.
WebResponse fetch(Platform::WebClient& client, const QUrl& url)
{
    std::optional<WebResponse> answer;
    WebRequest request;
    request.url = url;
    client.send(request, nullptr, [&](const WebResponse& response) { answer = response; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << url.toString().toStdString();
    return answer.value_or(WebResponse{});
}

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
// return, so its bytes are in place before a server reads them.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Two entries with the same path form a sequence of answers, a trailing star matches by prefix,
// and "file" names a file beside routes.json. A body may be JSON or a plain string. The exact
// "serendipity" entry stands after the star entry that also covers it, so the order in the list
// must not decide between them.
const QByteArray kRoutes = R"([
  {"path": "/exchange-rates/v6/latest/USD", "body": {"rates": {"EUR": 0.9}}},
  {"path": "/artwork/search", "body": {"results": []}},
  {"path": "/artwork/search", "body": {"results": [{"artworkUrl100": "x/100x100bb.jpg"}]}},
  {"path": "/dictionary/api/v2/entries/en/*", "status": 404, "body": "no such word",
   "headers": {"Content-Type": "text/plain"}},
  {"path": "/dictionary/api/v2/entries/en/serendipity", "file": "serendipity.json"},
  {"method": "POST", "path": "/tavily/search", "fail": "close"}
])";

} // namespace

TEST(FakeWebServer, FixtureRoutesAnswerInTurnByPrefixAndFromFiles)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("routes.json")), kRoutes);
    write(dir.filePath(QStringLiteral("serendipity.json")), R"([{"word":"serendipity"}])");

    Testing::FakeClock clock;
    Testing::FakeWebServer server(clock);
    QString error;
    ASSERT_TRUE(server.load(dir.filePath(QStringLiteral("routes.json")), &error)) << error.toStdString();
    Platform::QtWebClient client(clock);
    const QString base = server.baseUrl().toString();

    const WebResponse rates = fetch(client, QUrl(base + QStringLiteral("/exchange-rates/v6/latest/USD")));
    // The fixture has spaces inside this object and the answer has none: a JSON body is written
    // out again in compact form, and is typed as JSON when the route gives no headers.
    EXPECT_EQ(rates.body, R"({"rates":{"EUR":0.9}})");
    EXPECT_EQ(rates.header("content-type"), "application/json");

    // Same route twice: one answer after the other, and the last one stays.
    EXPECT_EQ(fetch(client, QUrl(base + QStringLiteral("/artwork/search?term=a&media=movie"))).body,
              R"({"results":[]})");
    // The query differs from the fetch before, yet the sequence goes on, so the query plays no
    // part in choosing the route. Three fetches over two answers give the first, the second and
    // the second again.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(fetch(client, QUrl(base + QStringLiteral("/artwork/search?term=a&media=tvShow"))).body,
                  R"({"results":[{"artworkUrl100":"x/100x100bb.jpg"}]})");

    EXPECT_EQ(fetch(client, QUrl(base + QStringLiteral("/dictionary/api/v2/entries/en/serendipity"))).body,
              R"([{"word":"serendipity"}])");
    // No exact entry fits "qwzx", so the star route answers, with its own status and text.
    const WebResponse missing = fetch(client, QUrl(base + QStringLiteral("/dictionary/api/v2/entries/en/qwzx")));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "no such word");
    EXPECT_EQ(fetch(client, QUrl(base + QStringLiteral("/nowhere"))).status, 404);

    // fetch() leaves the method at its default, so the POST is sent by hand. A connection closed
    // without an answer must still reach the callback, as a transport failure.
    std::optional<WebResponse> closed;
    WebRequest post;
    post.method = "POST";
    post.url = QUrl(base + QStringLiteral("/tavily/search"));
    client.send(post, nullptr, [&](const WebResponse& response) { closed = response; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 5000));
    EXPECT_EQ(closed->failure, WebResponse::Failure::Transport);

    // Requests are kept in order of arrival: index 0 is the exchange rate, index 1 the first
    // artwork search.
    EXPECT_EQ(server.requests().at(1).queryItem(QStringLiteral("media")), QStringLiteral("movie"));
    EXPECT_EQ(server.requests().at(1).query, "term=a&media=movie");
}

// Time here is the fake clock's. With a delay of 5 and an interval of 1, the first chunk is due at
// 5 and the second at 6, and the test steps to just before and onto these moments.
TEST(FakeWebServer, DelaysAndChunkIntervalsRunOnTheClock)
{
    Testing::FakeClock clock;
    Testing::FakeWebServer server(clock);
    Testing::FakeWebServer::Reply slow = Testing::FakeWebServer::Reply::events({"data: 1\n", "data: 2\n"});
    slow.delay = 5;
    slow.interval = 1;
    server.on("GET", "/slow", slow);
    Platform::QtWebClient client(clock);

    QByteArray body;
    std::optional<WebResponse> end;
    Platform::WebStream callbacks;
    callbacks.chunk = [&](const QByteArray& bytes) { body += bytes; };
    callbacks.done = [&](const WebResponse& response) { end = response; };
    WebRequest request;
    request.url = QUrl(server.baseUrl().toString() + QStringLiteral("/slow"));
    client.stream(request, nullptr, callbacks);
    // The delay can start only once the server has the request. Moving the clock earlier would use
    // up time that the delay never saw.
    ASSERT_TRUE(server.waitForRequests(1));

    clock.advance(4.9);
    // Gives a chunk sent too early the chance to arrive, so that the empty body means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(body.isEmpty());
    clock.advance(0.1);
    // The clock stands at 5 now, but the bytes still cross a real socket, hence a wait in real
    // time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return body == "data: 1\n"; }, 5000));
    EXPECT_FALSE(end.has_value());
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 5000));
    EXPECT_EQ(body, "data: 1\ndata: 2\n");
    EXPECT_FALSE(end->failed());
}

// The program's output is its interface: first a line with the base address, then one line for
// each request served. It takes the folder, not the path of routes.json.
TEST(FakeWebServer, RunsAsAProgramFromAFixtureFolder)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("routes.json")), kRoutes);
    write(dir.filePath(QStringLiteral("serendipity.json")), R"([{"word":"serendipity"}])");

    QProcess program;
    // Found relative to the test's own binary, so the test depends on the layout of the build
    // folders.
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/fake-web-server"), {dir.path()});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, 10000))
        << program.readAllStandardError().toStdString();
    const QString first = QString::fromUtf8(program.readLine()).trimmed();
    ASSERT_TRUE(first.startsWith(QStringLiteral("QUILLMERE_WEB_BASE=http://127.0.0.1:"))) << first.toStdString();
    const QString base = first.section(QLatin1Char('='), 1);

    Testing::FakeClock clock;
    Platform::QtWebClient client(clock);
    EXPECT_EQ(fetch(client, QUrl(base + QStringLiteral("/dictionary/api/v2/entries/en/serendipity"))).body,
              R"([{"word":"serendipity"}])");
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, 5000));
    EXPECT_EQ(QString::fromUtf8(program.readLine()).trimmed(),
              QStringLiteral("GET /dictionary/api/v2/entries/en/serendipity"));

    // The program is still serving at this point. Waiting after the kill keeps QProcess from being
    // destroyed with a running child.
    program.kill();
    program.waitForFinished(5000);
}

// Requests are numbered from 0 in the order they are sent: 0 has a canned answer, 1 waits for
// respond(), and 2 is cancelled. The numbers used below depend on that order.
TEST(FakeWebClient, CannedAnswersComeLaterPendingOnesWhenAnswered)
{
    Testing::FakeWebClient client;
    WebResponse rates;
    rates.status = 200;
    rates.body = R"({"rates":{}})";
    client.on("GET", QUrl(QStringLiteral("https://open.er-api.com/v6/latest/USD")), rates);

    std::optional<WebResponse> canned, pending;
    WebRequest request;
    // The canned URL has no query, and this one must match it all the same.
    request.url = QUrl(QStringLiteral("https://open.er-api.com/v6/latest/USD?x=1"));
    client.send(request, nullptr, [&](const WebResponse& response) { canned = response; });
    request.url = QUrl(QStringLiteral("https://lrclib.net/api/get"));
    client.send(request, nullptr, [&](const WebResponse& response) { pending = response; });
    request.url = QUrl(QStringLiteral("https://lrclib.net/api/search"));
    Platform::WebHandle dropped =
        client.send(request, nullptr, [&](const WebResponse&) { ADD_FAILURE() << "cancelled"; });

    EXPECT_FALSE(canned.has_value()) << "never inside send()";
    ASSERT_TRUE(QTest::qWaitFor([&] { return canned.has_value(); }, 5000));
    EXPECT_EQ(canned->body, rates.body);
    // The count takes in canned, pending and dropped requests alike.
    EXPECT_EQ(client.count(), 3);
    EXPECT_TRUE(client.isPending(1));

    dropped.cancel();
    EXPECT_TRUE(client.isCancelled(2));
    WebResponse notFound;
    notFound.status = 404;
    client.respond(1, notFound);
    // Answering a cancelled request is allowed and must not reach its callback, which would fail
    // the test.
    client.respond(2, notFound);
    // Checked without running the event loop: respond() calls the callback before it returns,
    // unlike a canned answer.
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->status, 404);
    EXPECT_FALSE(client.isPending(1));
}
