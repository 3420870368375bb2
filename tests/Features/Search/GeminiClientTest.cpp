// The generative-answer client over the real web client and the fake server: streamed
// pieces, refusals, failures and the model list with its cache.

#include "Features/Search/GeminiClient.h"
#include "FakeClock.h"
#include "FakeWebServer.h"
#include "Platform/QtWebClient.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTest>

#include <optional>

using Reply = Testing::FakeWebServer::Reply;
using Ending = Testing::FakeWebServer::Ending;
using End = GeminiClient::StreamEnd;

namespace {

// Exercises GeminiClient by itself, with no search model or choice of attempts around it. A test
// scripts the fake server, starts a stream or a model list request, and runs the event loop while
// callbacks fill a Recording or a local result. It then checks both sides: what the callbacks
// delivered and what the server received. The callbacks write through references, so their targets
// must stay alive until the request has ended or been cancelled.
constexpr const char* kKey = "AIzaTEST-key-0123456789";
const QByteArray kAnswerPath = "/gemini/v1beta/models/gemini-2.5-flash:streamGenerateContent";

QByteArray event(const QByteArray& text, const QByteArray& extra = {})
{
    return "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"" + text + "\"}]}" + extra + "}]}\n\n";
}

class GeminiClientTest : public ::testing::Test {
protected:
    // The end stays unset until the end callback runs, which lets a test tell a stream that is
    // still open or was cancelled from one that finished or failed.
    struct Recording {
        QStringList pieces;
        QStringList sources;
        std::optional<End> end;
    };

    Platform::WebHandle stream(Recording& recording, const QString& model = QStringLiteral("gemini-2.5-flash"),
                               bool grounded = true)
    {
        GeminiClient::StreamCallbacks callbacks;
        callbacks.piece = [&recording](const NotchCore::GeminiSearch::Chunk& chunk) {
            recording.pieces << QString::fromStdString(chunk.text);
            // Title and address are joined by a space so that a whole source can be compared as
            // one string.
            for (const auto& source : chunk.sources)
                recording.sources << QString::fromStdString(source.title + " " + source.url);
        };
        callbacks.end = [&recording](const End& end) { recording.end = end; };
        return client.stream(QStringLiteral("why is the sky blue?"), QString::fromLatin1(kKey), model, grounded,
                             &context, std::move(callbacks));
    }

    End waitForEnd(Recording& recording)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return recording.end.has_value(); }, 5000));
        // After a timeout this returns a default End, so the test goes on to report a failed
        // comparison instead of reading an empty optional.
        return recording.end.value_or(End{});
    }

    std::optional<std::vector<std::string>> models(const QString& key)
    {
        // Unset means the callback has not come yet. An empty list is a real result, the one a
        // failed request gives, so the two must not be merged.
        std::optional<std::vector<std::string>> out;
        client.availableModels(key, &context, [&out](std::vector<std::string> list) { out = std::move(list); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 5000));
        return out;
    }

    // Declaration order matters: the server and web are built from the clock, and the client from
    // web and the server's address, so each must come after what it uses.
    Testing::FakeClock clock;
    Testing::FakeWebServer server{clock};
    Platform::QtWebClient web{clock};
    QObject context;
    GeminiClient client{web, Platform::WebServices::under(server.baseUrl())};
};

TEST_F(GeminiClientTest, PiecesArriveInOrderFromTheEventLines)
{
    // Events split across chunks, spaces after "data:", comments, event names, blank lines
    // and a data line that is not an object; the last event has no line break.
    const QByteArray grounding =
        R"(,"groundingMetadata":{"groundingChunks":[{"web":{"uri":"https://example.org/sky","title":"Sky"}},{"web":{"uri":"https://news.example.com/a"}}]})";
    // Split after 20 bytes, the event breaks right behind "data: {"candidates":", in the middle of
    // its JSON. The client has to join the chunks before it parses the line.
    const QByteArray first = event("The sky ");
    server.on("POST", kAnswerPath,
              Reply::events({": keep-alive\r\n", first.left(20), first.mid(20), "event: message\ndata:   not json\n\n",
                             "data: []\n", event("is **blue**", grounding), "data: {\"candidates\":[]}\n\n",
                             event(".").trimmed()}));
    Recording recording;
    // The returned handle is dropped at once and the stream still runs to its end, so letting go
    // of a handle does not cancel; only cancel() does.
    stream(recording);
    EXPECT_EQ(waitForEnd(recording).kind, End::Kind::Finished);
    // The text that is not JSON and the bare array give no piece, while an object with no
    // candidates gives an empty one. The bare array's line is followed by the next event without a
    // blank line between, yet that event's text arrives, so each data line is parsed on its own.
    // The last piece comes from a line that only the end of the stream completes.
    EXPECT_EQ(recording.pieces, (QStringList{"The sky ", "is **blue**", "", "."}));
    // The second source was sent without a title, so the host name of its address takes that
    // place.
    EXPECT_EQ(recording.sources,
              (QStringList{"Sky https://example.org/sky", "news.example.com https://news.example.com/a"}));

    // The key travels in its header only.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.header("x-goog-api-key"), kKey);
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.query, "alt=sse");
    EXPECT_FALSE(request.path.contains("AIza") || request.query.contains("AIza"));
}

TEST_F(GeminiClientTest, BodyAsksForGroundingOnlyWhenGrounded)
{
    // The wildcard is needed because the model name used here gives a path other than kAnswerPath.
    server.on("POST", "/gemini/*", Reply::events({event("ok")}));
    for (bool grounded : {true, false}) {
        server.clearRequests();
        Recording recording;
        // The space and the slash in this name are there to be percent-encoded, as %20 and %2F.
        stream(recording, QStringLiteral("gemini 2.5/flash"), grounded);
        EXPECT_EQ(waitForEnd(recording).kind, End::Kind::Finished);
        ASSERT_EQ(server.requests().size(), 1);
        const auto& request = server.requests().first();
        // A model name never adds a level to the path.
        EXPECT_EQ(request.path, "/gemini/v1beta/models/gemini%202.5%2Fflash:streamGenerateContent");
        const QJsonObject body = request.json().object();
        EXPECT_EQ(body.contains("tools"), grounded);
        // The tools entry is the one key that differs, so counting keys shows that nothing else is
        // added or lost with grounding.
        EXPECT_EQ(body.keys().size(), grounded ? 4 : 3);
        EXPECT_EQ(body["contents"][0]["parts"][0]["text"].toString(), "why is the sky blue?");
    }
}

TEST_F(GeminiClientTest, StreamCutMidEventFailsAfterTheWholePieces)
{
    server.on("POST", kAnswerPath, Reply::events({event("Half an "), "data: {\"candidates\":[{\"con"}, Ending::Cut));
    Recording recording;
    stream(recording);
    const End end = waitForEnd(recording);
    // A broken connection after a good status counts as Failed and carries a description; Refused
    // is for error statuses, as the next test shows.
    EXPECT_EQ(end.kind, End::Kind::Failed);
    EXPECT_FALSE(end.description.isEmpty());
    EXPECT_EQ(recording.pieces, (QStringList{"Half an "}));
}

TEST_F(GeminiClientTest, RefusalsCarryTheirMessageStatusAndRawText)
{
    struct Case {
        int status;
        QByteArray body;
        // A fragment of the sentence meant for the user, while raw below is a fragment of the
        // server's own words.
        const char* message;
        const char* raw;
        bool retryable;
    };
    // The server repeats the key inside its error text, so this case shows that the key is removed
    // from both the message and the raw text.
    const QByteArray echoed =
        QByteArray(R"({"error":{"message":"API key not valid: )") + kKey + R"(. Please pass a valid API key."}})";
    // The first two can be retried, since another model may still answer. A rejected key would
    // fail for each model, and the 502 without a body is not retried either; its message falls
    // back to the bare status.
    const Case cases[] = {
        {429, R"({"error":{"message":"Quota exceeded"}})", "no quota left", "Quota exceeded", true},
        {404, R"({"error":{"message":"models/gemini-9-flash is not found"}})", "None of the Gemini models",
         "models/gemini-9-flash is not found", true},
        {400, echoed, "wasn't accepted", "API key not valid", false},
        {502, "", "(HTTP 502)", "", false},
    };
    for (const Case& c : cases) {
        server.on("POST", kAnswerPath, Reply::json(c.body, c.status));
        Recording recording;
        stream(recording);
        const End end = waitForEnd(recording);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(end.kind, End::Kind::Refused);
        EXPECT_EQ(end.error.status, c.status);
        EXPECT_NE(end.error.message.find(c.message), std::string::npos) << end.error.message;
        EXPECT_NE(end.error.raw.find(c.raw), std::string::npos) << end.error.raw;
        EXPECT_EQ(end.error.retryable(), c.retryable);
        EXPECT_EQ(end.error.message.find(kKey), std::string::npos);
        EXPECT_EQ(end.error.raw.find(kKey), std::string::npos);
        EXPECT_TRUE(recording.pieces.isEmpty());
    }
}

TEST_F(GeminiClientTest, LongErrorBodyIsReadOnlyUpToItsLimit)
{
    // The server would go on for ever; the client stops after the limit and closes.
    Reply endless = Reply::events({QByteArray(3000, 'x') + "\n", QByteArray(3000, 'y') + "\n"}, Ending::Hold);
    endless.status = 503;
    server.on("POST", kAnswerPath, endless);
    Recording recording;
    stream(recording);
    const End end = waitForEnd(recording);
    EXPECT_EQ(end.kind, End::Kind::Refused);
    EXPECT_EQ(end.error.status, 503);
    // The raw text is cut to 300 characters, so the 3000 x's fill it and no y is reached.
    EXPECT_EQ(end.error.raw, std::string(300, 'x'));
    EXPECT_TRUE(server.waitForClientClosures(1));
}

TEST_F(GeminiClientTest, CancelledStreamCallsNothingMore)
{
    server.on("POST", kAnswerPath, Reply::events({event("one")}, Ending::Hold));
    Recording recording;
    Platform::WebHandle handle = stream(recording);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recording.pieces.isEmpty(); }, 5000));
    handle.cancel();
    // Cancelling takes effect within the call; the handle is inactive before the event loop runs
    // again.
    EXPECT_FALSE(handle.isActive());
    server.push(event("two"));
    // The wait lets the second event travel and the connection close, so the two checks below
    // would notice a late callback. Cancelling does not report an end either.
    EXPECT_TRUE(server.waitForClientClosures(1));
    EXPECT_EQ(recording.pieces, (QStringList{"one"}));
    EXPECT_FALSE(recording.end.has_value());
}

TEST_F(GeminiClientTest, ModelListIsKeptOnceItHasModelsAndAskedAgainAfterAFailure)
{
    // Seven models, of which four are kept: the image and pro variants and the 1.5 version are
    // dropped. The rest are sorted newest version first, and within 2.5 the plain name comes
    // before the preview, and the preview before the lite one.
    const QByteArray list = R"({"models":[
        {"name":"models/gemini-2.0-flash","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-2.5-flash-lite","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-2.5-flash","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-2.5-flash-image","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-2.5-pro","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-2.5-flash-preview","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-1.5-flash","supportedGenerationMethods":["generateContent"]}]})";
    // The replies are served in turn: the first request fails and the second gets the list.
    server.on("GET", "/gemini/v1beta/models", QList<Reply>{Reply::json("{}", 500), Reply::json(list)});

    EXPECT_EQ(models("first"), std::vector<std::string>{});
    const std::vector<std::string> best = {"gemini-2.5-flash", "gemini-2.5-flash-preview", "gemini-2.5-flash-lite",
                                           "gemini-2.0-flash"};
    EXPECT_EQ(models("second"), best);
    // The kept list is not tied to the key that fetched it: a third key gets the same models
    // without a request, which is why the server sees two requests for three calls.
    EXPECT_EQ(models("another key"), best);

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).query, "pageSize=200");
    EXPECT_EQ(server.requests().at(0).header("x-goog-api-key"), "first");
    EXPECT_EQ(server.requests().at(1).header("x-goog-api-key"), "second");
}

} // namespace
