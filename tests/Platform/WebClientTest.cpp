// These tests run with http_proxy and https_proxy pointing at a closed port (see
// CMakeLists.txt): every request below reaches the local server only because loopback
// addresses bypass the proxy.

#include "FakeClock.h"
#include "FakeWebServer.h"
#include "NotchCore/ServerSentEvents.h"
#include "Platform/QtWebClient.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTest>

#include <optional>

using Platform::QtWebClient;
using Platform::WebHandle;
using Platform::WebRequest;
using Platform::WebResponse;
using Reply = Testing::FakeWebServer::Reply;
using Ending = Testing::FakeWebServer::Ending;

namespace {

// The clock is declared first because the server and the client are both built with it; members
// are destroyed in reverse, so it also goes last. Each test gets a new fixture, so request and
// closure counts start from nothing.
class WebClientTest : public ::testing::Test {
protected:
    Testing::FakeClock clock;
    Testing::FakeWebServer server{clock};
    QtWebClient client{clock};

    // The path is joined to the base address as plain text, so it has to bring its own leading
    // slash. The timeout is in seconds of the fake clock, which moves only when a test advances
    // it: the default of 60 cannot run out during a real wait.
    WebRequest get(const QByteArray& path, double timeout = 60) const
    {
        WebRequest request;
        request.url = QUrl(server.baseUrl().toString() + QString::fromLatin1(path));
        request.timeout = timeout;
        return request;
    }

    // Sends and waits (on the event loop, not the clock) for the answer.
    WebResponse fetch(const WebRequest& request)
    {
        // Empty means no answer yet, which a default WebResponse could not tell apart from a real
        // one.
        std::optional<WebResponse> answer;
        client.send(request, nullptr, [&](const WebResponse& response) { answer = response; });
        // An EXPECT and not an ASSERT, because an ASSERT returns nothing and this method has a
        // value to return. The 5000 are real milliseconds, unlike the request's own timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << request.url.toString().toStdString();
        // After a wait that ran out, the failure is already recorded; the default response keeps
        // the caller from reading an empty optional.
        return answer.value_or(WebResponse{});
    }

    // Events are handled in order: once a later request has its answer, every callback
    // that an earlier one could still make has had its chance to run.
    void barrier()
    {
        // The barrier is a request like the others and lands in the server's list too, so a test
        // that counts requests has to count before calling this.
        server.on("GET", "/barrier", Reply::text("ok"));
        EXPECT_TRUE(fetch(get("/barrier")).isOk());
    }

    // What a streamed request delivered, in order: "head <status>", "chunk <bytes>", "done ...".
    struct Recording {
        QStringList events;
        // Stays empty until done has run, so the tests wait on it to know that a stream is over.
        std::optional<WebResponse> end;
        // All chunks joined. TCP does not promise where one chunk ends and the next begins, so
        // text that may arrive in several pieces is compared here and not in events.
        QByteArray body;
    };
    // The callbacks hold a reference to the recording, so it has to live as long as the stream can
    // still call back.
    Platform::WebStream recorder(Recording& recording)
    {
        Platform::WebStream callbacks;
        callbacks.head = [&recording](const WebResponse& head) {
            // The content type follows the status: a 429 with a JSON body is noted as "head 429
            // application/json".
            recording.events
                << QStringLiteral("head %1 %2").arg(head.status).arg(QString::fromLatin1(head.header("content-type")));
        };
        callbacks.chunk = [&recording](const QByteArray& bytes) {
            recording.events << QStringLiteral("chunk ") + QString::fromLatin1(bytes);
            recording.body += bytes;
        };
        callbacks.done = [&recording](const WebResponse& end) {
            recording.events << QStringLiteral("done");
            recording.end = end;
        };
        return callbacks;
    }
};

} // namespace

TEST_F(WebClientTest, HandsOverStatusHeadersAndBodyOfEveryStatus)
{
    const int statuses[] = {200, 204, 400, 401, 403, 404, 429, 500, 502, 503};
    for (int status : statuses) {
        const QByteArray path = "/status/" + QByteArray::number(status);
        // HTTP allows no body with a 204, so that case expects an empty one. The others carry
        // their own status, for example {"error":{"message":"m404"}}, so an answer mixed up with
        // another case would show.
        const QByteArray body =
            status == 204 ? QByteArray() : R"({"error":{"message":"m)" + QByteArray::number(status) + R"("}})";
        Reply reply = Reply::json(body, status);
        reply.headers.append(qMakePair(QByteArray("X-Echo"), QByteArray("kept")));
        server.on("GET", path, reply);

        const WebResponse response = fetch(get(path));
        // An error status is still an answer: failed() is kept for requests that broke off or
        // timed out, and a 500 is not one of them.
        EXPECT_FALSE(response.failed()) << status << " " << response.failureText.toStdString();
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, body) << status;
        // Both headers are asked for in another case than they were sent in, since HTTP header
        // names ignore case.
        EXPECT_EQ(response.header("content-type"), "application/json") << status;
        EXPECT_EQ(response.header("X-ECHO"), "kept") << status;
        // Among these statuses only 200 counts as ok; even 204, a success in HTTP, does not.
        EXPECT_EQ(response.isOk(), status == 200);
    }
}

TEST_F(WebClientTest, SendsMethodPathQueryHeadersAndBodyAsGiven)
{
    // Registered with the %20 still encoded and without the query: the server matches the path as
    // it came over the wire and keeps the query apart.
    server.on("POST", "/v1/models/a%20b:stream", Reply::json("{}"));
    WebRequest request;
    request.method = "POST";
    // The value of q decodes to "c++ & d". Its %26 has to reach the server encoded, since a bare &
    // would split the item in two, and a bare + could be read as a space.
    request.url =
        QUrl(server.baseUrl().toString() + QStringLiteral("/v1/models/a%20b:stream?alt=sse&q=c%2B%2B%20%26%20d&z=1"));
    request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", "k-123"}};
    request.body = R"({"contents":[{"parts":[{"text":"hi"}]}]})";

    const WebResponse response = fetch(request);
    EXPECT_TRUE(response.isOk()) << response.failureText.toStdString();
    // An ASSERT, because taking the front of an empty list is undefined.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/v1/models/a%20b:stream");
    const QList<QPair<QString, QString>> items = {{"alt", "sse"}, {"q", "c++ & d"}, {"z", "1"}};
    EXPECT_EQ(seen.queryItems, items);
    EXPECT_EQ(seen.header("x-goog-api-key"), "k-123");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.json()["contents"][0]["parts"][0]["text"].toString(), QStringLiteral("hi"));
    EXPECT_TRUE(seen.header("user-agent").startsWith("Quillmere")) << seen.header("user-agent").toStdString();

    // This replaces the whole header list. Without a User-Agent in it the client sent its own, as
    // checked above; one given by the caller has to take its place and not be added to it.
    request.headers = {{"User-Agent", "Quillmere/0.5 (lyrics)"}};
    fetch(request);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().header("user-agent"), "Quillmere/0.5 (lyrics)");
}

TEST_F(WebClientTest, TimesOutAfterTheQuietSpellOnTheClock)
{
    server.on("GET", "/never", Reply::silent());
    std::optional<WebResponse> answer;
    client.send(get("/never", 8), nullptr, [&](const WebResponse& response) { answer = response; });
    // The request has to be at the server before the clock moves, so that the time-out meets a
    // request that is really waiting for its answer.
    ASSERT_TRUE(server.waitForRequests(1));

    clock.advance(7.9);
    // Gives an answer that came too early the chance to be delivered; without this turn of the
    // loop the next check would pass whatever the client did.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.has_value());
    // 7.9 and 0.1 make exactly the 8 seconds asked for, so reaching the limit is enough and
    // passing it is not needed.
    clock.advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(answer->failure, WebResponse::Failure::TimedOut);
    // Zero because no response head ever came; a time-out after the head keeps the status it had.
    EXPECT_EQ(answer->status, 0);
    EXPECT_FALSE(answer->failureText.isEmpty());
    // The server sees the connection close, so a time-out ends the transfer as well as reporting
    // it.
    EXPECT_TRUE(server.waitForClientClosures(1));
}

TEST_F(WebClientTest, TimeOutCountsQuietTimeNotTheWholeStream)
{
    // Ending::Hold leaves the response open after the first bytes, so the test decides when more
    // arrive.
    server.on("GET", "/slow", Reply::events({"data: 1\n"}, Ending::Hold));
    Recording recording;
    client.stream(get("/slow", 1), nullptr, recorder(recording));
    // The quiet spell is counted from the last bytes received, so the client must have them before
    // the clock is moved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.body == "data: 1\n"; }, 5000));

    clock.advance(0.8);
    // These bytes arrive at 0.8 s and start the one-second limit again, moving it from 1.0 s to
    // 1.8 s. The stream is therefore still open at 1.6 s and ends with the last 0.2 s.
    server.push("data: 2\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.body.endsWith("data: 2\n"); }, 5000));
    clock.advance(0.8); // 1.6 s in all, but only 0.8 s quiet
    QCoreApplication::processEvents();
    EXPECT_FALSE(recording.end.has_value());

    clock.advance(0.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.end.has_value(); }, 5000));
    EXPECT_EQ(recording.end->failure, WebResponse::Failure::TimedOut);
    // The head had arrived before the stream went quiet, so its status is kept beside the failure.
    EXPECT_EQ(recording.end->status, 200);
}

TEST_F(WebClientTest, CancelledRequestNeverCallsBackAndClosesTheConnection)
{
    server.on("GET", "/never", Reply::silent());
    int calls = 0;
    WebHandle handle = client.send(get("/never"), nullptr, [&](const WebResponse&) { ++calls; });
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(handle.isActive());
    // The handle goes inactive within the call itself, with no turn of the event loop in between.
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
    EXPECT_TRUE(server.waitForClientClosures(1));

    // A context that goes away cancels as well.
    auto owner = std::make_unique<QObject>();
    // The second argument is the context object: deleting it has to end the request just as
    // cancel() does.
    WebHandle owned = client.send(get("/never"), owner.get(), [&](const WebResponse&) { ++calls; });
    ASSERT_TRUE(server.waitForRequests(2));
    owner.reset();
    EXPECT_FALSE(owned.isActive());
    // Closures are counted over the whole test, so two means the first request's and this one's.
    EXPECT_TRUE(server.waitForClientClosures(2));

    // Twice the 60 seconds that get() sets by default, so a time-out left running after the cancel
    // would have fired.
    clock.advance(120); // past every time-out
    barrier();
    EXPECT_EQ(calls, 0);
}

TEST_F(WebClientTest, StreamsChunksInOrderAsTheyArrive)
{
    // The response is held open so that a chunk seen now was handed over while the body was still
    // unfinished, and not saved up until its end.
    server.on("POST", "/stream", Reply::events({"data: {\"n\":1}\n\n"}, Ending::Hold));
    WebRequest request = get("/stream");
    request.method = "POST";
    request.body = "{}";
    Recording recording;
    client.stream(request, nullptr, recorder(recording));

    // Two events are the head and the first chunk. Each push waits for its event before the next
    // one, which keeps the chunks apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.events.size() == 2; }, 5000));
    EXPECT_EQ(recording.events, (QStringList{"head 200 text/event-stream", "chunk data: {\"n\":1}\n\n"}));
    server.push("data: {\"n\":2}\n\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.events.size() == 3; }, 5000));
    EXPECT_EQ(recording.events.last(), QStringLiteral("chunk data: {\"n\":2}\n\n"));
    server.push("data: {\"n\":3}\n\n");
    // The end follows the third push without a wait, so from here on only the joined body and the
    // last event are checked.
    server.finishHeld();

    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.end.has_value(); }, 5000));
    EXPECT_EQ(recording.body, "data: {\"n\":1}\n\ndata: {\"n\":2}\n\ndata: {\"n\":3}\n\n");
    EXPECT_EQ(recording.events.last(), QStringLiteral("done"));
    EXPECT_FALSE(recording.end->failed()) << recording.end->failureText.toStdString();
    EXPECT_EQ(recording.end->status, 200);
    // The bytes have already gone through chunk, so the final response does not carry them again.
    EXPECT_TRUE(recording.end->body.isEmpty());
}

TEST_F(WebClientTest, StreamedErrorStatusComesAsHeadAndBody)
{
    // An error answer takes the same way as a good one, through head, chunk and done, so the
    // caller can read the server's message from the chunks.
    server.on("POST", "/stream", Reply::json(R"({"error":{"message":"quota"}})", 429));
    WebRequest request = get("/stream");
    request.method = "POST";
    Recording recording;
    client.stream(request, nullptr, recorder(recording));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.end.has_value(); }, 5000));
    EXPECT_EQ(recording.events.first(), QStringLiteral("head 429 application/json"));
    EXPECT_EQ(recording.body, R"({"error":{"message":"quota"}})");
    EXPECT_FALSE(recording.end->failed());
    EXPECT_EQ(recording.end->status, 429);
}

TEST_F(WebClientTest, CancelInsideAChunkStopsTheStream)
{
    server.on("GET", "/stream", Reply::events({"data: 1\n"}, Ending::Hold));
    // Declared ahead of the callbacks because chunk cancels through it. It is filled when stream()
    // returns, before the event loop can deliver a chunk.
    WebHandle handle;
    QStringList seen;
    // The head callback is left unset, so the stream also has to work without one.
    Platform::WebStream callbacks;
    callbacks.chunk = [&](const QByteArray& bytes) {
        seen << QString::fromLatin1(bytes);
        // The request is cancelled while it is in the middle of delivering to this very callback,
        // and has to survive that.
        handle.cancel();
    };
    callbacks.done = [&](const WebResponse&) { seen << QStringLiteral("done"); };
    handle = client.stream(get("/stream"), nullptr, callbacks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000));
    EXPECT_TRUE(server.waitForClientClosures(1));
    server.push("data: 2\n");
    barrier();
    // Neither the second push nor a "done" may follow: a cancelled stream ends without a word.
    EXPECT_EQ(seen, QStringList{"data: 1\n"});
}

TEST_F(WebClientTest, ConnectionDroppedMidBodyIsAFailure)
{
    Reply cut = Reply::json(R"({"results":[{"artworkUrl100":"x"}]})");
    // The connection closes before the promised body is complete.
    cut.ending = Ending::Cut;
    server.on("GET", "/cut", cut);
    const WebResponse whole = fetch(get("/cut"));
    EXPECT_EQ(whole.failure, WebResponse::Failure::Transport);
    // The status arrived before the cut and stays 200, so a caller has to look at the failure and
    // not at the status alone.
    EXPECT_EQ(whole.status, 200);
    EXPECT_FALSE(whole.failureText.isEmpty());

    server.on("GET", "/events", Reply::events({"data: {\"a\":1}\n\n", "data: {\"te"}, Ending::Cut));
    Recording recording;
    client.stream(get("/events"), nullptr, recorder(recording));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.end.has_value(); }, 5000));
    // Bytes that came before the cut are handed over as they are, half an event included; making
    // sense of them is left to the reader of the stream.
    EXPECT_EQ(recording.body, "data: {\"a\":1}\n\ndata: {\"te");
    EXPECT_EQ(recording.end->failure, WebResponse::Failure::Transport);
    EXPECT_EQ(recording.events.last(), QStringLiteral("done"));
}

TEST_F(WebClientTest, NoAnswerIsATransportFailure)
{
    server.on("GET", "/closed", Reply::closed());
    const WebResponse closed = fetch(get("/closed"));
    EXPECT_EQ(closed.failure, WebResponse::Failure::Transport);
    EXPECT_EQ(closed.status, 0);

    quint16 unused = 0;
    {
        // A server is started only to learn a port and destroyed at the end of the block, so
        // nothing listens there when the request goes out.
        Testing::FakeWebServer gone;
        unused = gone.port();
    }
    // Built by hand, since get() would aim at the fixture's running server.
    WebRequest refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(unused));
    const WebResponse noServer = fetch(refused);
    EXPECT_EQ(noServer.failure, WebResponse::Failure::Transport);
    EXPECT_EQ(noServer.status, 0);
}

TEST_F(WebClientTest, FetchesOnlyHttpAndHttps)
{
    // Qt's network classes can open file and data addresses by themselves, so the client has to
    // refuse them by scheme. The last case is an empty address.
    for (const char* address : {"file:///etc/hostname", "data:text/plain,hi", "ftp://127.0.0.1/x", ""}) {
        bool called = false;
        WebResponse answer;
        WebRequest request;
        request.url = QUrl(QString::fromLatin1(address));
        client.send(request, nullptr, [&](const WebResponse& response) {
            called = true;
            answer = response;
        });
        // Even a refusal comes later, through the event loop, so a caller has its handle before
        // its callback runs.
        EXPECT_FALSE(called) << address << ": called back inside send()";
        ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 5000)) << address;
        EXPECT_EQ(answer.failure, WebResponse::Failure::Transport) << address;
        EXPECT_TRUE(answer.body.isEmpty()) << address;
    }
}

TEST_F(WebClientTest, LoopbackGoesDirectAndTheRestUsesTheSystemProxy)
{
    for (const char* local : {"http://127.0.0.1:9/x", "http://127.8.9.1/", "http://localhost:1/", "http://[::1]:80/"})
        EXPECT_EQ(QtWebClient::proxiesFor(QUrl(QString::fromLatin1(local))),
                  QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::NoProxy)})
            << local;

    const QUrl remote(QStringLiteral("https://lrclib.net/api/get"));
    const QList<QNetworkProxy> proxies = QtWebClient::proxiesFor(remote);
    EXPECT_EQ(proxies, QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(remote)));
    // The port is checked only when the environment holds the setting the tests are meant to run
    // with; elsewhere the comparison with Qt's own answer has to do.
    if (qEnvironmentVariable("https_proxy") == QLatin1String("http://127.0.0.1:9")) {
        ASSERT_FALSE(proxies.isEmpty());
        EXPECT_EQ(proxies.first().port(), 9) << "the test's https_proxy applies to a remote host";
    }
}

TEST_F(WebClientTest, ClientDestroyedWithRequestsInFlightCallsNothing)
{
    server.on("GET", "/never", Reply::silent());
    int calls = 0;
    WebHandle handle;
    {
        // A client of its own, so that the fixture's client is still there afterwards to send the
        // barrier.
        QtWebClient shortLived(clock);
        handle = shortLived.send(get("/never"), nullptr, [&](const WebResponse&) { ++calls; });
        ASSERT_TRUE(server.waitForRequests(1));
    }
    // The handle outlives its client: it has to read as inactive, and cancelling it must do
    // nothing.
    EXPECT_FALSE(handle.isActive());
    handle.cancel();
    EXPECT_TRUE(server.waitForClientClosures(1));
    barrier();
    EXPECT_EQ(calls, 0);
}

TEST_F(WebClientTest, EventStreamReadsWholeDataLinesUpToTheCut)
{
    // Events split across chunks, with comments, CRLF and blank lines, then a cut in the
    // middle of an event: every whole data line, in order, and nothing of the half one.
    for (Ending ending : {Ending::Complete, Ending::Cut}) {
        // Each chunk tests a break: "da" and "ta:" join into the second event, which has no space
        // after its colon; the third has spaces on both sides that are dropped; the fourth is
        // split and never gets its line break. The comment and the event line give nothing.
        server.on("POST", "/events",
                  Reply::events({": ping\r\n\r\ndata: {\"n\":1}\r\n\r\nda", "ta:{\"n\":2}\n",
                                 "\nevent: x\ndata:  {\"n\":3}  \n\ndata: {\"n\":", "4}"},
                                ending));
        WebRequest request = get("/events");
        request.method = "POST";
        // Keeps the unfinished line from one chunk to the next, so each ending needs a fresh
        // reader.
        NotchCore::ServerSentEvents reader;
        std::vector<std::string> lines;
        std::optional<WebResponse> end;
        Platform::WebStream callbacks;
        callbacks.chunk = [&](const QByteArray& bytes) {
            for (std::string& line : reader.feed(bytes.toStdString()))
                lines.push_back(std::move(line));
        };
        callbacks.done = [&](const WebResponse& response) {
            end = response;
            // finish() gives out the line still waiting for its break, here {"n":4}. After a cut
            // it is not asked, because nobody can tell whether such a line was complete.
            if (!response.failed())
                for (std::string& line : reader.finish())
                    lines.push_back(std::move(line));
        };
        client.stream(request, nullptr, callbacks);
        ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 5000));

        std::vector<std::string> expected = {R"({"n":1})", R"({"n":2})", R"({"n":3})"};
        if (ending == Ending::Complete)
            expected.push_back(R"({"n":4})"); // a last line without a break still counts
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(end->failed(), ending == Ending::Cut);
    }
}
