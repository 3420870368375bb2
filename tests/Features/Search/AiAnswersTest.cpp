// AI answers through the quick-search model, the real web client and the fake server: the
// streamed answer, the plan across refusals, waits on the fake clock, cancellation by a
// newer query, and the key kept out of every address, log line and message.

#include "Features/Search/AiAnswers.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSecretStore.h"
#include "FakeWebServer.h"
#include "Features/Search/AnswerProviders.h"
#include "Features/Search/GeminiClient.h"
#include "Features/Search/QuickSearch.h"
#include "LogCount.h"
#include "NotchCore/AnswerSource.h"
#include "Platform/KeyFile.h"
#include "Platform/Log.h"
#include "Platform/QtWebClient.h"
#include "QtPrinters.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>

using Reply = Testing::FakeWebServer::Reply;
using Ending = Testing::FakeWebServer::Ending;
using Request = Testing::FakeWebServer::Request;

namespace {

// Runs QuickSearch, AiAnswers, GeminiClient and QtWebClient as one chain against a local fake
// server, with only the clock, secrets, event monitor and other answer sources faked. A test
// scripts the server's replies, then ask() submits a question, which reaches AiAnswers::run
// through AiOnlyProviders::ai and becomes HTTP requests. Results are written back into the same
// QuickSearch, so the tests compare its state with the requests the server recorded and the lines
// in the log. Waiting for a reply runs the Qt event loop in real time, while delays between
// attempts pass only when a test advances the fake clock.
const QString kKey = QStringLiteral("AIzaSECRET-test-key-42");
const QByteArray kModelsPath = "/gemini/v1beta/models";

// One server-sent event with one candidate; the blank line at the end closes it. The extra bytes
// land right after the content object's closing brace, so they must start with a comma. The text
// goes in unescaped and so must hold no quotes or backslashes.
QByteArray event(const QByteArray& text, const QByteArray& extra = {})
{
    return "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"" + text + "\"}]}" + extra + "}]}\n\n";
}

QByteArray modelList(const QStringList& names)
{
    QByteArray models;
    // The comma depends on whether anything was appended before, so the first entry gets none; an
    // empty list of names still gives valid JSON with an empty array.
    for (const QString& name : names)
        models += QByteArray(models.isEmpty() ? "" : ",") + R"({"name":"models/)" + name.toUtf8()
            + R"(","supportedGenerationMethods":["generateContent"]})";
    return R"({"models":[)" + models + "]}";
}

// "model|grounded" or "model|plain" for an answer request.
QString attemptOf(const Request& request)
{
    const QByteArray prefix = "/gemini/v1beta/models/";
    // Cuts by length alone: "/gemini/v1beta/models/gemini-2.0-flash:streamGenerateContent" loses
    // its prefix and suffix and leaves "gemini-2.0-flash". Any other path would come out mangled,
    // which is why attempts() passes in POST requests only.
    QByteArray model = request.path.mid(prefix.size());
    model.chop(QByteArray(":streamGenerateContent").size());
    return QString::fromUtf8(model) + (request.json().object().contains("tools") ? "|grounded" : "|plain");
}

/// Providers with nothing to say but the encyclopedia summary the test sets; the AI answer
/// is the real one.
class AiOnlyProviders final : public AnswerProviders {
public:
    explicit AiOnlyProviders(AiAnswers& ai) : m_ai(ai) { }

    void currency(const QString&, QObject* context,
                  std::function<void(std::optional<NotchCore::Conversion>)> done) override
    {
        later(context, [done] { done(std::nullopt); });
    }
    void translate(const NotchCore::TranslationRequest&, QObject* context,
                   std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done) override
    {
        later(context, [done] { done(std::nullopt); });
    }
    void define(const QString&, QObject* context,
                std::function<void(std::optional<NotchCore::DictEntry>)> done) override
    {
        later(context, [done] { done(std::nullopt); });
    }
    void webAnswer(const QString&, const QString&, QObject* context, std::function<void(WebOutcome)> done) override
    {
        later(context, [done] { done({}); });
    }
    void encyclopedia(const QString&, QObject* context,
                      std::function<void(std::optional<NotchCore::WikiSummary>)> done) override
    {
        // The summary is copied when the lookup is made, so a test has to set it before it asks.
        later(context, [done, s = summary] { done(s); });
    }
    void ai(const QString& query, QObject* context, std::function<void(bool)> done) override
    {
        // Hands over the QuickSearch itself, so the run can write its text, sources and state
        // there; the done callback carries only a bool.
        m_ai.run(query, *search, context, std::move(done));
    }

    std::optional<NotchCore::WikiSummary> summary;
    // QuickSearch is constructed from these providers, so it can't be passed to their constructor;
    // the fixture fills this in afterwards. ai() dereferences it unchecked, so it must be set
    // before the first question.
    QuickSearch* search = nullptr;

private:
    template <typename Fn> static void later(QObject* context, Fn fn)
    {
        // Queued even on the same thread, so a callback arrives on a later turn of the event loop
        // and not inside the call that asked for it. Qt drops the call if the context is destroyed
        // first.
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
    }
    AiAnswers& m_ai;
};

class AiAnswersTest : public ::testing::Test {
protected:
    AiAnswersTest()
    {
        providers.search = &search;
        search.attach(&host);
        // The key may become known only after the event loop has run, and a question asked before
        // that would find none. EXPECT is used because gtest's ASSERT macros can't be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitFor([&] { return search.hasGeminiKey(); }, 5000));
    }

    void ask(const QString& text)
    {
        search.setQuery(text);
        search.submit();
    }

    // Runs the event loop until the state matches or five real seconds have passed. The fake clock
    // does not move meanwhile, so a run that is waiting between attempts stays there.
    bool waitForState(const char* state)
    {
        return QTest::qWaitFor([&] { return search.answerState() == QLatin1String(state); }, 5000);
    }

    QStringList attempts() const
    {
        QStringList out;
        // The model list is fetched with GET, so keeping POST alone leaves the answer attempts, in
        // the order the server recorded them.
        for (const Request& request : server.requests())
            if (request.method == "POST")
                out << attemptOf(request);
        return out;
    }

    // The key went out in its header and nowhere else, and no log line or message holds it.
    void expectKeyKeptSecret()
    {
        for (const Request& request : server.requests()) {
            EXPECT_EQ(request.header("x-goog-api-key"), kKey.toUtf8());
            // Searching for the key's first four characters, not the whole of it, also catches a
            // shortened or partly masked copy.
            EXPECT_FALSE(request.path.contains("AIza") || request.query.contains("AIza")
                         || request.body.contains("AIza"))
                << request.path.toStdString();
        }
        EXPECT_EQ(Testing::logCount(log, QStringLiteral("AIza")), 0);
        EXPECT_FALSE(search.answerMessage().contains(QStringLiteral("AIza")));
    }

    // Members are constructed in the order they are declared and destroyed in reverse, and the
    // later ones are built from the earlier ones: web needs the clock, gemini needs web and the
    // server's address, and search needs nearly all of them. Keep that order when adding a member.
    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::FakeEventMonitor monitor;
    Testing::TempPrefs m_prefs;
    Prefs& prefs = m_prefs.prefs;
    Testing::FakeWebServer server{clock};
    Platform::QtWebClient web{clock};
    Testing::FakeSecretStore secrets;
    // This member exists for the moment its initialiser runs: after secrets is constructed and
    // before keys is built from it, so the key is already stored when KeyFile first sees the
    // store.
    bool seeded = [this] {
        secrets.items.insert(Platform::KeyFile::kGemini, kKey);
        return true;
    }();
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    GeminiClient gemini{web, Platform::WebServices::under(server.baseUrl())};
    AiAnswers ai{{clock, prefs, keys, gemini}};
    AiOnlyProviders providers{ai};
    // Gets the same base address as gemini, so the requests QuickSearch makes itself also go to
    // the fake server.
    QuickSearch search{
        {clock, prefs, monitor, web, Platform::WebServices::under(server.baseUrl()), keys, providers, {}}};
    QObject host;
};

TEST_F(AiAnswersTest, AnswerStreamsInWithTheEncyclopediaSourceLastAndOnce)
{
    providers.summary = NotchCore::WikiSummary{"Rayleigh scattering", std::nullopt, "Rayleigh scattering is…",
                                               std::nullopt, "https://en.wikipedia.org/wiki/Rayleigh_scattering"};
    server.on("GET", kModelsPath, Reply::json(modelList({"gemini-2.5-flash"})));
    // The reply is held open after its first event, which lets the test look at the state in the
    // middle of an answer.
    server.on("POST", "/gemini/*", Reply::events({event("The sky is ")}, Ending::Hold));

    ask(QStringLiteral("why is the sky blue"));
    ASSERT_TRUE(waitForState("streaming"));
    EXPECT_EQ(search.answer(), "The sky is ");
    EXPECT_EQ(search.answerKind(), "ai");
    // Grounding is reported with the first text, before any source has arrived, so it follows from
    // the kind of attempt and not from the metadata.
    EXPECT_TRUE(search.state().answerGrounded);
    // The summary's source gives way while the answer streams.
    EXPECT_TRUE(search.state().sources.empty());

    // Two sources: an ordinary page and an encyclopedia page whose address differs from the
    // summary's. The second is there to show that the encyclopedia is not listed twice.
    const QByteArray grounding =
        R"(,"groundingMetadata":{"groundingChunks":[{"web":{"uri":"https://example.org/sky","title":"Sky"}},{"web":{"uri":"https://en.wikipedia.org/wiki/Sky","title":"wikipedia.org"}}]})";
    server.push(event("**blue**.", grounding));
    server.finishHeld();
    ASSERT_TRUE(waitForState("done"));
    EXPECT_EQ(search.answer(), "The sky is **blue**.");
    // The page from the grounding data comes first. Its encyclopedia entry is gone, and the
    // summary's own address stands last under the fixed label.
    const std::vector<NotchCore::AnswerSource> expected = {
        {"Sky", "https://example.org/sky"},
        {std::string(NotchCore::kEncyclopediaSourceLabel), "https://en.wikipedia.org/wiki/Rayleigh_scattering"},
    };
    EXPECT_EQ(search.state().sources, expected);
    EXPECT_EQ(attempts(), QStringList{"gemini-2.5-flash|grounded"});
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Search: answered with gemini-2.5-flash + Google Search")), 1);
    expectKeyKeptSecret();
}

TEST_F(AiAnswersTest, RefusalsSteerThePlanAndOverloadWaitsOnTheClock)
{
    server.on("GET", kModelsPath, Reply::json(modelList({"gemini-2.5-flash", "gemini-2.0-flash"})));
    // Each refusal leads to a different next step. The 404 names another model, which is tried
    // next; the 429 speaks of search grounding, so the run returns to the first model without it;
    // the 503 moves on to the next model after a wait.
    server.on("POST", "/gemini/*", [](const Request& request) {
        const QString attempt = attemptOf(request);
        if (attempt == "gemini-2.5-flash|grounded")
            return Reply::json(R"({"error":{"message":"Try models/gemini-2.5-flash-002."}})", 404);
        if (attempt == "gemini-2.5-flash-002|grounded")
            return Reply::json(R"({"error":{"message":"Search grounding quota exceeded"}})", 429);
        if (attempt == "gemini-2.5-flash|plain")
            return Reply::json(R"({"error":{"message":"The model is overloaded"}})", 503);
        return Reply::events({event("Because of scattering.")});
    });

    ask(QStringLiteral("why is the sky blue"));
    // The log line shows that the refusal has been received. Advancing the clock earlier would use
    // up the time before the wait had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(log, QStringLiteral("(HTTP 503)")) == 1; }, 5000));
    // The next attempt waits for the clock.
    clock.advance(0.39);
    // Four requests have gone out by now, the model list and three attempts, so a fifth would be
    // the next attempt. None may come within 300 real milliseconds while the fake clock stands at
    // 0.39 of the 0.4 second wait.
    EXPECT_FALSE(server.waitForRequests(5, 300));
    clock.advance(0.01);
    ASSERT_TRUE(waitForState("done"));
    EXPECT_EQ(attempts(),
              (QStringList{"gemini-2.5-flash|grounded", "gemini-2.5-flash-002|grounded", "gemini-2.5-flash|plain",
                           "gemini-2.0-flash|plain"}));
    EXPECT_FALSE(search.state().answerGrounded);
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Search: answered with gemini-2.0-flash (no search grounding)")),
              1);
    EXPECT_EQ(
        Testing::logCount(log,
                          QStringLiteral("Search: gemini-2.5-flash-002 + Google Search refused (HTTP 429): Search "
                                         "grounding quota exceeded")),
        1);
    EXPECT_TRUE(ai.groundingRefused());

    // Grounding stays off for later questions, and the model list is not asked for again.
    server.clearRequests();
    ask(QStringLiteral("why is the sea blue"));
    // The count is 2 because clearRequests() empties the server's record but not the log, which
    // still holds the 503 of the first question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(log, QStringLiteral("(HTTP 503)")) == 2; }, 5000));
    clock.advance(0.4);
    ASSERT_TRUE(waitForState("done"));
    EXPECT_EQ(attempts(), (QStringList{"gemini-2.5-flash|plain", "gemini-2.0-flash|plain"}));
    // Two requests in total are the two attempts, which leaves no room for another fetch of the
    // model list.
    EXPECT_EQ(server.requests().size(), 2);
    expectKeyKeptSecret();
}

TEST_F(AiAnswersTest, FailuresEndTheRunWithTheirSentence)
{
    struct Case {
        const char* name;
        QList<Reply> replies;
        const char* message;
        // Counts answer attempts only, since attempts() skips the GET for the model list.
        int requests;
        const char* answer;
    };
    // One whole event and then the start of another before the connection breaks: the first text
    // must survive and the fragment must add nothing.
    Reply cut = Reply::events({event("Partly "), "data: {\"cand"}, Ending::Cut);
    const Case cases[] = {
        // Not retryable: no other model is tried.
        {"key refused", {Reply::text("", 401)}, "wasn't accepted", 1, ""},
        {"key echoed",
         {Reply::json(R"({"error":{"message":"API key not valid: AIzaSECRET-test-key-42"}})", 400)},
         "wasn't accepted",
         1,
         ""},
        // A break after text keeps the text and tries nothing more.
        {"cut", {cut}, "", 1, "Partly "},
        // Every attempt refused: the first refusal is reported.
        {"all refused", {Reply::json("{}", 404)}, "None of the Gemini models", 2, ""},
    };
    // The model list fails in every case, yet attempts are still made, so a run does not depend on
    // getting the list.
    server.on("GET", kModelsPath, Reply::json("{}", 500));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/gemini/*", c.replies);
        // Forgets the previous case's requests so that the count below belongs to this case alone.
        server.clearRequests();
        ask(QString::fromLatin1(c.name));
        ASSERT_TRUE(waitForState("failed"));
        EXPECT_TRUE(search.answerMessage().contains(QString::fromUtf8(c.message)))
            << search.answerMessage().toStdString();
        // Checked apart from the wording, because the cut case expects no particular sentence but
        // must still show one.
        EXPECT_FALSE(search.answerMessage().isEmpty());
        EXPECT_EQ(attempts().size(), c.requests);
        EXPECT_EQ(search.answer(), c.answer);
        expectKeyKeptSecret();
    }
}

TEST_F(AiAnswersTest, CancelledRunWritesNothingIntoTheNewerQuery)
{
    server.on("GET", kModelsPath, Reply::json(modelList({"gemini-2.5-flash"})));
    server.on("POST", "/gemini/*", [](const Request& request) {
        // The question travels in the request body, so this word tells the old question, whose
        // stream stays open, from the newer one, which is answered at once.
        if (request.body.contains("sky"))
            return Reply::events({event("Old ")}, Ending::Hold);
        return Reply::events({event("New answer.")});
    });
    ask(QStringLiteral("why is the sky blue"));
    ASSERT_TRUE(waitForState("streaming"));
    EXPECT_EQ(search.answer(), "Old ");

    // A newer question while the old answer streams: the old stream is dropped, and
    // whatever it still sends lands nowhere.
    ask(QStringLiteral("why is the sea blue"));
    ASSERT_TRUE(waitForState("done"));
    server.push(event("more old text."));
    // Waiting for the client to close its connection also runs the event loop, giving the late
    // text time to do harm before the answer is checked.
    EXPECT_TRUE(server.waitForClientClosures(1));
    server.finishHeld();
    EXPECT_EQ(search.answer(), "New answer.");
    EXPECT_EQ(search.answeredQuery(), "why is the sea blue");
    // Only the newer question logs an answer; the cancelled run must not report one.
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Search: answered")), 1);

    // A calculation that overtakes a question keeps its own answer too.
    ask(QStringLiteral("why is the sky blue"));
    ASSERT_TRUE(waitForState("streaming"));
    ask(QStringLiteral("3 * 4"));
    // Taken straight after ask() with no wait, since a calculation is answered within the call.
    // Comparing this whole snapshot later catches a stray write to any compared field, not just to
    // the text.
    const NotchCore::SearchState newer = search.state();
    EXPECT_EQ(search.answerKind(), "calc");
    server.push(event("more old text."));
    // The closures add up over the test: the first was the stream dropped earlier, the second is
    // this one.
    EXPECT_TRUE(server.waitForClientClosures(2));
    server.finishHeld();
    EXPECT_EQ(search.state(), newer);
}

} // namespace
