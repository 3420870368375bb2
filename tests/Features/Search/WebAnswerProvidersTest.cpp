// The web answer providers against the fake server: what each request looks like on the
// wire, the rate table's hour, and what every refusal, slow reply and broken body gives.

#include "Features/Search/WebAnswerProviders.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSecretStore.h"
#include "FakeWebServer.h"
#include "Features/Search/QuickSearch.h"
#include "NotchCore/InstantAnswers.h"
#include "NotchCore/SmartAnswers.h"
#include "Platform/KeyFile.h"
#include "Platform/Log.h"
#include "Platform/QtWebClient.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using NotchCore::Conversion;
using NotchCore::DictEntry;
using NotchCore::TranslationRequest;
using NotchCore::WikiSummary;
using NotchCore::SmartAnswers::Translation;
using Reply = Testing::FakeWebServer::Reply;

namespace {

// Real milliseconds for events and sockets. The providers' own time-outs run on the fake clock and
// are reached by moving it.
constexpr int kWaitMs = 5000;

// Each rate is the amount one USD buys, so a pair without USD would go through it: 8 GBP is 8 /
// 0.8 = 10 USD, which is 9.2 EUR.
const QByteArray kRates = R"({"result": "success", "base_code": "USD", "rates": {"USD": 1, "EUR": 0.92, "GBP": 0.8}})";
// The bytes ff and fe never occur in UTF-8, and c3 needs a continuation byte that 28 is not. The
// JSON around them is whole and holds a usable EUR rate, so only the encoding can be the reason to
// refuse it.
const QByteArray kNotUtf8 = "{\"rates\": {\"EUR\": 0.9, \"\xff\xfe\": 1}, \"answer\": \"\xc3\x28\"}";

// Two recordings, the British one first, so a test can tell a chosen recording from simply the
// first.
const QByteArray kDictionary = R"([{"word": "serendipity", "phonetic": "/ˌsɛɹ.ənˈdɪp.ɪ.ti/",
    "phonetics": [{"audio": "https://audio.example/serendipity-uk.mp3"},
                  {"audio": "https://audio.example/serendipity-us.mp3"}],
    "meanings": [{"partOfSpeech": "noun", "definitions": [
        {"definition": "An unsought, unintended, and/or unexpected discovery.", "example": "By serendipity."}]}]}])";

/// One way a service may answer, and how far to move the clock once it was asked.
struct ReplyCase {
    // Shown by SCOPED_TRACE, so a failure inside the loop names its case.
    const char* name;
    Reply reply;
    // Zero leaves the clock alone. Other values are picked to pass the provider's time-out.
    double advance = 0;
};

// Runs the providers through the real Qt web client against a local fake server. One fake clock
// serves the server's delays, the client's time-outs and the age of the rate table, so those move
// only when a test advances it. The members depend on the ones declared above them: the server and
// the client on the clock, the providers on all three.
class WebAnswerProvidersTest : public ::testing::Test {
protected:
    /// What one provider call gave: waits for its single answer, moving the clock past
    /// `advance` seconds once the server has seen every request so far plus `requests`.
    template <typename Result, typename Call> Result answerOf(Call call, double advance = 0, int requests = 1)
    {
        std::optional<Result> got;
        // Counted apart from `got`, since a second answer would only overwrite the first and go
        // unseen.
        int calls = 0;
        // Taken before the call, so the wait below counts only this call's requests and not those
        // of earlier calls in the test.
        const qsizetype before = server.requests().size();
        call([&](Result result) {
            ++calls;
            got = std::move(result);
        });
        // The clock may move only after the server has the requests. Moved earlier, a delay or
        // time-out that starts with the request would begin after the jump and never be reached.
        if (advance > 0) {
            EXPECT_TRUE(server.waitForRequests(int(before) + requests));
            clock.advance(advance);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitMs)) << "no answer came";
        // Gives a wrong second answer some real time to turn up before the count is checked.
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        // When no answer came, an empty result lets the test go on and report its own
        // expectations.
        return got.value_or(Result{});
    }

    // This wrapper and the ones below turn a provider's callback into a plain return value, so a
    // test reads as question and answer.
    std::optional<Conversion> currency(const QString& query, double advance = 0)
    {
        return answerOf<std::optional<Conversion>>([&](auto done) { providers.currency(query, &context, done); },
                                                   advance);
    }
    std::optional<Translation> translate(const TranslationRequest& request, double advance = 0)
    {
        return answerOf<std::optional<Translation>>([&](auto done) { providers.translate(request, &context, done); },
                                                    advance);
    }
    std::optional<DictEntry> define(const QString& query, double advance = 0)
    {
        return answerOf<std::optional<DictEntry>>([&](auto done) { providers.define(query, &context, done); }, advance);
    }
    // The key is fixed here. One test looks for it in the request header, another makes sure it
    // never shows in an error.
    AnswerProviders::WebOutcome web(const QString& query, double advance = 0)
    {
        return answerOf<AnswerProviders::WebOutcome>(
            [&](auto done) { providers.webAnswer(query, "tvly-secret", &context, done); }, advance);
    }
    // `requests` is 2 when the clock should move during the summary step, which starts only after
    // the search has answered.
    std::optional<WikiSummary> encyclopedia(const QString& query, double advance = 0, int requests = 1)
    {
        return answerOf<std::optional<WikiSummary>>([&](auto done) { providers.encyclopedia(query, &context, done); },
                                                    advance, requests);
    }

    // Needs at least one request. For a provider that asks in steps this is the last step.
    const Testing::FakeWebServer::Request& lastRequest() const { return server.requests().constLast(); }
    QString base() const { return server.baseUrl().toString(); }

    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::FakeWebServer server{clock};
    Platform::QtWebClient client{clock};
    // Every service lives under its own path of the one server, such as /exchange-rates or
    // /tavily, so the paths in these tests begin with that part.
    WebAnswerProviders providers{client, Platform::WebServices::under(server.baseUrl()), clock};
    // The caller that answers are tied to. It outlives each call here; one test below uses a
    // shorter-lived one instead.
    QObject context;
};

// Currency

TEST_F(WebAnswerProvidersTest, CurrencyFetchesTheRatesOnceAnHourAndAnswersWithTheRateLine)
{
    server.on("GET", "/exchange-rates/v6/latest/USD", Reply::json(kRates));

    const auto answer = currency("100 usd to eur");
    ASSERT_TRUE(answer);
    // The expected texts come from the app's own formatters, so the test checks the sum, 100 ×
    // 0.92 = 92, and not how numbers are written.
    EXPECT_EQ(answer->input, NotchCore::SmartAnswers::money(100, "USD"));
    EXPECT_EQ(answer->output, NotchCore::SmartAnswers::money(92, "EUR"));
    EXPECT_EQ(answer->detail, "1 USD = " + NotchCore::SmartAnswers::fmt(0.92) + " EUR · daily rate");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().path, "/exchange-rates/v6/latest/USD");
    EXPECT_TRUE(lastRequest().query.isEmpty());

    // Within the hour the table is reused, also for other pairs.
    clock.advance(3599);
    // Pounds to dollars uses the same table, since all rates are kept against USD. Currency signs
    // are read as well as codes.
    EXPECT_TRUE(currency("50 £ to $"));
    EXPECT_EQ(server.requests().size(), 1);

    // Past it the table is fetched again and the new one is used.
    clock.advance(2);
    // 3599 + 2 makes the table 3601 s old. The new rate of 0.5 turns 100 USD into 50 EUR, a result
    // the old table could not give.
    server.on("GET", "/exchange-rates/v6/latest/USD", Reply::json(R"({"rates": {"USD": 1, "EUR": 0.5}})"));
    EXPECT_EQ(currency("100 usd to eur")->output, NotchCore::SmartAnswers::money(50, "EUR"));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(WebAnswerProvidersTest, CurrencyNeverAnswersFromAStaleTableAfterAFailedRefresh)
{
    server.on("GET", "/exchange-rates/v6/latest/USD", Reply::json(kRates));
    ASSERT_TRUE(currency("100 usd to eur"));
    // A copy, so it can be compared with what the provider holds after each failed refresh.
    const auto table = providers.rates()->table;

    // Starts from the good rates, so the broken ending alone has to make the provider refuse it.
    Reply cut = Reply::json(kRates);
    cut.ending = Testing::FakeWebServer::Ending::Cut;
    // Covers a refusal with status 200, wrong types, broken JSON, broken transfers and silence. In
    // the last case 61 s on the clock pass the time-out.
    const ReplyCase cases[] = {
        {"no rates", Reply::json(R"({"result": "error", "error-type": "quota-reached"})")},
        {"rates not numbers", Reply::json(R"({"rates": {"EUR": "0.9"}})")},
        {"truncated", Reply::json(R"({"rates": {"USD": 1, "EUR": 0.)")},
        {"cut off", cut},
        {"not UTF-8", Reply::json(kNotUtf8)},
        {"error page", Reply::text("<html>busy</html>", 503)},
        {"closed", Reply::closed()},
        {"never answers", Reply::silent(), 61},
    };
    double elapsed = 0;
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the stored table older than an hour before each case. Without this the query would
        // be answered from memory with 92 EUR and the broken reply never be asked for.
        clock.advance(3601);
        elapsed += 3601;
        server.on("GET", "/exchange-rates/v6/latest/USD", c.reply);
        const qsizetype before = server.requests().size();
        EXPECT_EQ(currency("100 usd to eur", c.advance), std::nullopt);
        // (Qt may send a GET again once when the connection closes without an answer.)
        EXPECT_GT(server.requests().size(), before);
        ASSERT_TRUE(providers.rates());
        // The old table is kept as it was, but not used for an answer: a refresh that fails gives
        // nothing rather than an outdated rate.
        EXPECT_EQ(providers.rates()->table, table);
    }
}

TEST_F(WebAnswerProvidersTest, CurrencyQueriesItCannotReadAskNobody)
{
    // The server would answer, so an empty result below comes from the query and not from a
    // missing reply.
    server.on("GET", "/exchange-rates/v6/latest/USD", Reply::json(kRates));
    // Currency names in words, an unknown code, a missing amount and a question about something
    // else. Each still gets its one answer, an empty one, which answerOf waits for.
    for (const char* query : {"5 pounds to euros", "100 usd to xyz", "usd to eur", "define serendipity"})
        EXPECT_EQ(currency(query), std::nullopt) << query;
    EXPECT_TRUE(server.requests().isEmpty());

    // A currency the table lacks gives nothing, the table stays.
    EXPECT_EQ(currency("10 sek to nok"), std::nullopt);
    // SEK and NOK are known codes, so the query is understood and costs one request. Only the
    // fetched table shows that it has no rate for them.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(providers.rates());
}

// Translation

TEST_F(WebAnswerProvidersTest, TranslateSendsItsItemsInOrderAndReadsTheAnswer)
{
    // The translation arrives in pieces, each with the translated text first and the original
    // second. The language the service detected stands third in the outer list.
    server.on("GET", "/translate/translate_a/single",
              Reply::json(R"([[["Bonjour ", "Hello ", null], ["& bienvenue", "& welcome"]], null, "en"])"));

    // With no source given "auto" is sent, and the detected "en" becomes the answer's source. The
    // pieces are joined as they come: "Bonjour " and "& bienvenue".
    EXPECT_EQ(translate({"Hello & welcome", std::nullopt, "fr"}), (Translation{"Bonjour & bienvenue", "en"}));
    const auto& request = lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/translate/translate_a/single");
    // A list of pairs checks the order too. The "&" has to come back inside `q`: sent unescaped it
    // would have cut the text short and begun another item.
    const QList<QPair<QString, QString>> items = {
        {"client", "gtx"}, {"sl", "auto"}, {"tl", "fr"}, {"dt", "t"}, {"q", "Hello & welcome"}};
    EXPECT_EQ(request.queryItems, items);

    // A named source is sent, and is the answer's source when the service names none.
    server.on("GET", "/translate/translate_a/single", Reply::json(R"([[["hello", "bonjour"]]])"));
    // This reply has no detected language, so the requested "fr" is used.
    EXPECT_EQ(translate({"bonjour", "fr", "en"}), (Translation{"hello", "fr"}));
    EXPECT_EQ(lastRequest().queryItem("sl"), "fr");
    EXPECT_EQ(lastRequest().queryItem("tl"), "en");
}

TEST_F(WebAnswerProvidersTest, TranslateGivesNothingForBrokenAnswers)
{
    // An empty text counts as no translation even though its JSON is whole. An object in place of
    // the outer list is refused the same way.
    const ReplyCase cases[] = {
        {"empty translation", Reply::json(R"([[["", "x"]], null, "en"])")},
        {"object", Reply::json(R"({"sentences": []})")},
        {"truncated", Reply::json(R"([[["Bonj)")},
        {"not UTF-8", Reply::json("[[[\"\xff\xfe\", \"x\"]], null, \"en\"]")},
        {"closed", Reply::closed()},
        {"never answers", Reply::silent(), 61},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/translate/translate_a/single", c.reply);
        EXPECT_EQ(translate({"Hello", std::nullopt, "fr"}, c.advance), std::nullopt);
    }
}

// Dictionary

TEST_F(WebAnswerProvidersTest, DefineAsksForTheWordWithTheAppsUserAgent)
{
    // Only the path for the bare word has a reply, so getting an entry shows that "define" was
    // taken off the query.
    server.on("GET", "/dictionary/api/v2/entries/en/serendipity", Reply::json(kDictionary));

    const auto entry = define("define serendipity");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->word, "serendipity");
    // The American recording wins although the British one comes first.
    EXPECT_EQ(entry->audio, "https://audio.example/serendipity-us.mp3");
    ASSERT_EQ(entry->senses.size(), 1u);
    EXPECT_EQ(entry->senses[0].partOfSpeech, "noun");
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().header("User-Agent"), NotchCore::InstantAnswers::kUserAgent.data());

    // A short phrase is one path segment.
    define("what does ice cream mean");
    // The space is sent as %20. No reply is set up for this path, so only the request is looked at
    // and the result is ignored.
    EXPECT_EQ(lastRequest().path, "/dictionary/api/v2/entries/en/ice%20cream");

    // Queries that ask about no word send nothing.
    const qsizetype before = server.requests().size();
    // A conversion, two words without a question around them, and a word with a digit in it. The
    // request count before and after shows that none of them reached the server.
    for (const char* query : {"100 usd to eur", "two plain words", "h2o"})
        EXPECT_EQ(define(query), std::nullopt) << query;
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(WebAnswerProvidersTest, DefineGivesNothingWithoutAWholeAnswerOf200)
{
    Reply cut = Reply::json(kDictionary);
    cut.ending = Testing::FakeWebServer::Ending::Cut;
    Reply slow = Reply::json(kDictionary);
    // The whole answer is due at 7 s, but the case moves the clock by only 6.5 s. The time-out has
    // passed by then and the answer has not left, so the empty result is the time-out's doing.
    slow.delay = 7;
    // Status 203 comes with a perfectly good body, which shows that the status is checked for 200
    // itself and not for the 2xx range.
    const ReplyCase cases[] = {
        {"unknown word", Reply::json(R"({"title": "No Definitions Found"})", 404)},
        {"a good body with another status", Reply::json(kDictionary, 203)},
        {"no definition", Reply::json(R"([{"word": "x", "meanings": []}])")},
        {"truncated", Reply::json(kDictionary.left(80))},
        {"cut off", cut},
        {"not UTF-8", Reply::json("[{\"word\": \"\xc3\x28\", \"meanings\": [")},
        {"closed", Reply::closed()},
        {"slower than its time-out", slow, 6.5},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/dictionary/api/v2/entries/en/serendipity", c.reply);
        // A single word is enough for a question; it needs no "define" in front when the
        // dictionary is asked directly.
        EXPECT_EQ(define("serendipity", c.advance), std::nullopt);
    }
}

// Web answers

TEST_F(WebAnswerProvidersTest, WebAnswerPostsTheQueryWithTheKeyAndReadsSourcesAndImage)
{
    // Usable and unusable entries are mixed on purpose: the bad ones must be skipped one by one
    // without losing the good ones after them.
    server.on("POST", "/tavily/search", Reply::json(R"({
        "answer": "  Mount Kilimanjaro is 5895 metres tall.\n",
        "results": [{"url": "https://www.example.org/kili", "title": "ignored"}, {"url": "not a link"},
                    {"url": "javascript:alert%281%29"}, {"url": "http://peaks.example/k"}],
        "images": [{"description": "no url"}, "file:///etc/passwd", {"url": "https://img.example/k.jpg"}]})"));

    const auto outcome = web("how tall is kilimanjaro");
    EXPECT_TRUE(outcome.error.isEmpty());
    ASSERT_TRUE(outcome.answer);
    // The blanks and the line end around the text are trimmed, and the measure is set in bold.
    EXPECT_EQ(outcome.answer->answer, "Mount Kilimanjaro is **5895 metres** tall.");
    const std::vector<NotchCore::AnswerSource> sources = {{"example.org", "https://www.example.org/kili"},
                                                          {"peaks.example", "http://peaks.example/k"}};
    EXPECT_EQ(outcome.answer->sources, sources);
    // The first image with a web address is taken; the one without a link and the file: path
    // before it are passed over.
    EXPECT_EQ(outcome.answer->image, "https://img.example/k.jpg");

    const auto& request = lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/tavily/search");
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The key travels in this header only: the five body fields checked below do not include it.
    EXPECT_EQ(request.header("Authorization"), "Bearer tvly-secret");
    const QJsonObject body = request.json().object();
    // The exact count makes an extra field fail as well as a missing one.
    EXPECT_EQ(body.size(), 5);
    EXPECT_EQ(body.value("query"), QJsonValue("how tall is kilimanjaro"));
    EXPECT_EQ(body.value("search_depth"), QJsonValue("basic"));
    EXPECT_EQ(body.value("include_answer"), QJsonValue("advanced"));
    EXPECT_EQ(body.value("include_images"), QJsonValue(true));
    // Qt keeps JSON numbers as doubles, so this tells the number 5 from the text "5".
    EXPECT_TRUE(body.value("max_results").isDouble());
    EXPECT_EQ(body.value("max_results").toInt(), 5);
}

// A refusal gives a sentence to show and no answer. The status decides first: used-up searches and
// a rejected key have fixed sentences whatever the body says. For other statuses the service's own
// words are used if they can be read, else a sentence with the status number.
TEST_F(WebAnswerProvidersTest, WebAnswerRefusalsAndBrokenRepliesBecomeSentences)
{
    const QString usedUp = "Your Tavily searches for this month are used up. Press ↩ again for Google.";
    struct Case {
        const char* name;
        Reply reply;
        QString error;
        double advance = 0;
    };
    // A broken transfer matters differently by status. With 429 the status already says enough, so
    // the usual sentence is given; the cut-off answer below counts as unreachable.
    Reply cutRefusal = Reply::json(R"({"detail": {"error": "Quota"}})", 429);
    cutRefusal.ending = Testing::FakeWebServer::Ending::Cut;
    Reply cutAnswer = Reply::json(R"({"answer": "A long answer that never ends because the line dropped"})");
    cutAnswer.ending = Testing::FakeWebServer::Ending::Cut;
    // `detail` may be a plain string or an object with an `error` string; both are read. An empty
    // body and one that is not UTF-8 fall back to the status number. The last case moves the clock
    // by 21 s to pass this provider's time-out.
    const Case cases[] = {
        {"429", Reply::json("{}", 429), usedUp},
        {"432", Reply::json("{}", 432), usedUp},
        {"433", Reply::json(R"({"detail": "plan limit"})", 433), usedUp},
        {"refusal cut off", cutRefusal, usedUp},
        {"401", Reply::json("{}", 401), "That Tavily API key wasn't accepted. Check it in Settings ▸ Quick search."},
        {"403", Reply::text("forbidden", 403),
         "That Tavily API key wasn't accepted. Check it in Settings ▸ Quick search."},
        {"402 with the service's words", Reply::json(R"({"detail": {"error": "Payment required."}})", 402),
         "Payment required."},
        {"400 with a detail string", Reply::json(R"({"detail": "Query is too long."})", 400), "Query is too long."},
        {"500 without a body", Reply::text("", 500), "Tavily couldn't answer (HTTP 500). Press ↩ again for Google."},
        {"502 not UTF-8", Reply::text("\xff\xfe", 502), "Tavily couldn't answer (HTTP 502). Press ↩ again for Google."},
        {"answer cut off", cutAnswer, WebAnswerProviders::kWebUnreachable},
        {"closed", Reply::closed(), WebAnswerProviders::kWebUnreachable},
        {"never answers", Reply::silent(), WebAnswerProviders::kWebTimedOut, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/tavily/search", c.reply);
        const auto outcome = web("q", c.advance);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_FALSE(outcome.answer);
        // Whatever went wrong, the key sent with the request must not appear in text the user
        // sees.
        EXPECT_FALSE(outcome.error.contains("tvly-secret"));
    }
}

TEST_F(WebAnswerProvidersTest, WebAnswerOf200WithAnUnusableBodyIsAnEmptyAnswer)
{
    // No JSON, a list in place of an object, a number as the answer, a body cut short, and bad
    // bytes inside an otherwise readable answer.
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("[1, 2]"), QByteArray(R"({"answer": 42})"),
                                   QByteArray(R"({"answer": "trunc)"), kNotUtf8}) {
        SCOPED_TRACE(body.toStdString());
        server.on("POST", "/tavily/search", Reply::json(body));
        const auto outcome = web("q");
        EXPECT_TRUE(outcome.error.isEmpty());
        // The answer is present but its text is empty, unlike a refusal, which has an error and no
        // answer. A caller has to look at the text as well to know whether there is something to
        // show.
        ASSERT_TRUE(outcome.answer);
        EXPECT_TRUE(outcome.answer->answer.empty());
        EXPECT_TRUE(outcome.answer->sources.empty());
    }
}

// Encyclopedia

TEST_F(WebAnswerProvidersTest, EncyclopediaSearchesThenFetchesTheSummary)
{
    // The search gives only the page key. The provider builds the summary's path from it, so the
    // second reply is reached only if the first was read properly.
    server.on("GET", "/encyclopedia/w/rest.php/v1/search/page",
              Reply::json(R"({"pages": [{"key": "Mount_Kilimanjaro", "title": "Mount Kilimanjaro"}]})"));
    server.on("GET", "/encyclopedia/api/rest_v1/page/summary/Mount_Kilimanjaro", Reply::json(R"({
        "type": "standard", "title": "Mount Kilimanjaro", "description": "Volcano in Tanzania",
        "extract": "Mount Kilimanjaro is a dormant volcano in Tanzania.",
        "thumbnail": {"source": "https://img.example/kili.jpg"},
        "content_urls": {"desktop": {"page": "https://en.wikipedia.org/wiki/Mount_Kilimanjaro"}}})"));

    const auto summary = encyclopedia("kilimanjaro & co", 0);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->title, "Mount Kilimanjaro");
    EXPECT_EQ(summary->description, "Volcano in Tanzania");
    EXPECT_EQ(summary->image, "https://img.example/kili.jpg");
    EXPECT_EQ(summary->page, "https://en.wikipedia.org/wiki/Mount_Kilimanjaro");

    // Exactly two requests, the search first. A repeated or skipped step would fail here.
    ASSERT_EQ(server.requests().size(), 2);
    const auto& search = server.requests().at(0);
    EXPECT_EQ(search.method, "GET");
    EXPECT_EQ(search.path, "/encyclopedia/w/rest.php/v1/search/page");
    // Only the best match is asked for, since just one page is summarised. The "&" arrives inside
    // `q`, so it was escaped.
    const QList<QPair<QString, QString>> items = {{"q", "kilimanjaro & co"}, {"limit", "1"}};
    EXPECT_EQ(search.queryItems, items);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("User-Agent"), NotchCore::InstantAnswers::kUserAgent.data());
}

TEST_F(WebAnswerProvidersTest, EncyclopediaPageKeyIsOnePathSegmentAndLinksStayOnTheWeb)
{
    // Put into an address as it is, this key would climb two folders, add a level at "AC/DC" and
    // start a query at "?".
    server.on("GET", "/encyclopedia/w/rest.php/v1/search/page",
              Reply::json(R"({"pages": [{"key": "../../AC/DC?x=1"}]})"));
    // The star matches any page, so the path that was really asked for can be checked afterwards.
    server.on("GET", "/encyclopedia/api/rest_v1/page/summary/*", Reply::json(R"({
        "title": "AC/DC", "extract": "AC/DC are a rock band.", "thumbnail": {"source": "file:///etc/passwd"},
        "content_urls": {"desktop": {"page": "javascript:alert%281%29"}}})"));

    const auto summary = encyclopedia("acdc");
    ASSERT_TRUE(summary);
    // Slashes, the question mark and the equals sign are escaped, which keeps the key one segment
    // and the query empty. The dots stay as they are.
    EXPECT_EQ(lastRequest().path, "/encyclopedia/api/rest_v1/page/summary/..%2F..%2FAC%2FDC%3Fx%3D1");
    EXPECT_TRUE(lastRequest().query.isEmpty());
    // The reply's page link is not a web address, so the page is built from the service's address
    // and the escaped key instead.
    EXPECT_EQ(summary->page, (base() + "/encyclopedia/wiki/..%2F..%2FAC%2FDC%3Fx%3D1").toStdString());
    // A picture has no such replacement: a link outside the web leaves it out, and the summary is
    // still given.
    EXPECT_EQ(summary->image, std::nullopt);

    // A key that is no path segment at all is never asked for.
    server.on("GET", "/encyclopedia/w/rest.php/v1/search/page", Reply::json(R"({"pages": [{"key": ".."}]})"));
    const qsizetype before = server.requests().size();
    // Escaping does not help with "..": dots are left alone, so it would still mean the parent
    // folder. The key is refused, and the one extra request below is the search.
    EXPECT_EQ(encyclopedia("up"), std::nullopt);
    EXPECT_EQ(server.requests().size(), before + 1);
}

// A failed step gives the same empty result whichever step it was. Each case breaks one step and
// leaves a good reply for the other, so the broken one must be the cause.
TEST_F(WebAnswerProvidersTest, EncyclopediaGivesNothingWhenEitherStepFails)
{
    const QByteArray found = R"({"pages": [{"key": "Mercury"}]})";
    const QByteArray summary = R"({"title": "Mercury", "extract": "Mercury is a planet."})";
    Reply slowSearch = Reply::json(found);
    // Due at 7 s while the case stops the clock at 6.5 s, so the search's time-out comes first.
    slowSearch.delay = 7;
    Reply cutSummary = Reply::json(summary);
    cutSummary.ending = Testing::FakeWebServer::Ending::Cut;
    struct Case {
        const char* name;
        Reply search;
        Reply summary;
        double advance = 0;
        // How many requests the server must have seen before the clock moves. The silent summary
        // needs 2, or the time would pass during the search and the summary's own time-out would
        // not be tested.
        int requests = 1;
    };
    // The refused search carries a usable body, so its status alone has to stop it. A
    // disambiguation page is whole and has a text, but names no single subject, and is refused by
    // its type.
    const Case cases[] = {
        {"no pages", Reply::json(R"({"pages": []})"), Reply::json(summary)},
        {"search refused", Reply::json(found, 500), Reply::json(summary)},
        {"search truncated", Reply::json(found.left(12)), Reply::json(summary)},
        {"search slower than its time-out", slowSearch, Reply::json(summary), 6.5},
        {"disambiguation", Reply::json(found),
         Reply::json(R"({"type": "disambiguation", "title": "Mercury", "extract": "Mercury may refer to:"})")},
        {"summary missing", Reply::json(found), Reply::json(R"({"title": "Not found."})", 404)},
        {"summary cut off", Reply::json(found), cutSummary},
        {"summary not UTF-8", Reply::json(found), Reply::json("{\"extract\": \"\xc3\x28 is\"}")},
        {"summary never answers", Reply::json(found), Reply::silent(), 6.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/encyclopedia/w/rest.php/v1/search/page", c.search);
        server.on("GET", "/encyclopedia/api/rest_v1/page/summary/Mercury", c.summary);
        EXPECT_EQ(encyclopedia("mercury", c.advance, c.requests), std::nullopt);
    }
}

// Generated answers and the caller's lifetime

TEST_F(WebAnswerProvidersTest, AiGoesThroughTheHookAndAnswersNothingWithoutOne)
{
    // With no hook set the call still gets its one answer, false, so a caller never waits in vain.
    EXPECT_FALSE(answerOf<bool>([&](auto done) { providers.ai("why", &context, done); }));

    QString asked;
    // The hook receives the query, the caller's object and the callback, and the provider passes
    // on the true it reports.
    providers.setAiHook([&](const QString& query, QObject* ctx, std::function<void(bool)> done) {
        asked = query;
        answerLater(ctx, [done] { done(true); });
    });
    EXPECT_TRUE(answerOf<bool>([&](auto done) { providers.ai("why is the sky blue", &context, done); }));
    EXPECT_EQ(asked, "why is the sky blue");
}

TEST_F(WebAnswerProvidersTest, NoAnswerReachesACallerThatIsGone)
{
    // The replies wait for the clock, so the caller is gone before they leave.
    Reply word = Reply::json(kDictionary);
    word.delay = 1;
    Reply rates = Reply::json(kRates);
    rates.delay = 1;
    server.on("GET", "/dictionary/api/v2/entries/en/serendipity", word);
    server.on("GET", "/exchange-rates/v6/latest/USD", rates);
    // Each call adds its own amount, so a wrong total names the culprits: 11 would mean the
    // dictionary and the rates.
    int answers = 0;
    {
        auto gone = std::make_unique<QObject>();
        providers.define("serendipity", gone.get(), [&](auto) { answers += 1; });
        providers.currency("100 usd to eur", gone.get(), [&](auto) { answers += 10; });
        // Both requests have to be at the server before `gone` is destroyed, or the test would not
        // cover replies that are already awaited.
        ASSERT_TRUE(server.waitForRequests(2));
        // This query needs no request, so its empty answer does not wait for the clock. It must
        // not be given inside the call either, as the object goes away right after.
        providers.currency("not money", gone.get(), [&](auto) { answers += 100; });
    }
    // Lets the replies held for 1 s leave the server. The real wait after it gives them time to
    // arrive, since nothing can be polled for when no answer is expected.
    clock.advance(2);
    QTest::qWait(100);
    EXPECT_EQ(answers, 0);
}

// Quick search over these providers

class QuickSearchOverTheWeb : public WebAnswerProvidersTest {
protected:
    void ask(const QString& query)
    {
        search.setQuery(query);
        search.submit();
        // Ends on any state other than "loading", so a failure comes back at once and each test
        // checks the state itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return search.answerState() != "loading"; }, kWaitMs));
    }

    Testing::FakeEventMonitor monitor;
    Testing::TempPrefs prefs;
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    // Built over the same client, clock and providers as the tests above, so a question typed here
    // goes all the way to the fake server.
    QuickSearch search{
        {clock, prefs.prefs, monitor, client, Platform::WebServices::under(server.baseUrl()), keys, providers, {}}};
};

TEST_F(QuickSearchOverTheWeb, CurrencyAndDictionaryQuestionsAreAnswered)
{
    server.on("GET", "/exchange-rates/v6/latest/USD", Reply::json(kRates));
    server.on("GET", "/dictionary/api/v2/entries/en/serendipity", Reply::json(kDictionary));

    ask("100 usd to eur");
    EXPECT_EQ(search.answerState(), "done");
    // The rate line reaches the search's conversion unchanged from the provider.
    EXPECT_EQ(search.conversion().value("detail").toString().toStdString(),
              "1 USD = " + NotchCore::SmartAnswers::fmt(0.92) + " EUR · daily rate");

    ask("define serendipity");
    EXPECT_EQ(search.answerState(), "done");
    EXPECT_EQ(search.answerKind(), "dictionary");
    ASSERT_TRUE(search.state().dictionary);
    EXPECT_EQ(search.state().dictionary->senses.at(0).definition,
              "An unsought, unintended, and/or unexpected discovery.");
}

TEST_F(QuickSearchOverTheWeb, TheTranslationBoxTranslatesEditsAndDropsWhatASwapOutdated)
{
    // The reply's "en" matters later: it becomes the source language for edits in the box.
    server.on("GET", "/translate/translate_a/single", Reply::json(R"([[["patata", "potato"]], null, "en"])"));
    ask("potato in spanish");
    ASSERT_EQ(search.answerKind(), "translation");
    EXPECT_EQ(search.trInput(), "potato");
    EXPECT_EQ(search.trOutput(), "patata");

    // An edit is translated after its pause, with the answer's languages.
    server.on("GET", "/translate/translate_a/single", Reply::json(R"([[["patatas", "potatoes"]], null, "en"])"));
    search.setTrInput("potatoes");
    // Busy from the moment of the edit, while the pause is still running and before any request is
    // sent.
    EXPECT_TRUE(search.trBusy());
    const qsizetype before = server.requests().size();
    // The pause runs on the fake clock, so no request goes out until this moves it.
    clock.advance(0.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.trBusy(); }, kWaitMs));
    EXPECT_EQ(search.trOutput(), "patatas");
    ASSERT_EQ(server.requests().size(), before + 1);
    // The language detected for the first answer is sent, no longer "auto", and Spanish stays the
    // target.
    EXPECT_EQ(lastRequest().queryItem("sl"), "en");
    EXPECT_EQ(lastRequest().queryItem("tl"), "es");
    EXPECT_EQ(lastRequest().queryItem("q"), "potatoes");

    // A swap while a translation is on its way: the spinner stops and the late English-to-
    // Spanish text never lands in the swapped box.
    Reply late = Reply::json(R"([[["tomates", "tomatoes"]], null, "en"])");
    // Holds the reply at the server until the clock has moved 1 s, which leaves room for the swap.
    late.delay = 1;
    server.on("GET", "/translate/translate_a/single", late);
    search.setTrInput("tomatoes");
    clock.advance(0.3);
    // Two more than `before`: the request for "potatoes" and this one. The swap has to come after
    // it, or there would be no translation on its way.
    ASSERT_TRUE(server.waitForRequests(int(before) + 2));
    search.swapLanguages();
    EXPECT_FALSE(search.trBusy());
    EXPECT_EQ(search.trSource(), "es");
    // The last finished translation becomes the input, and the text just typed becomes the output,
    // although the two do not belong together: "tomatoes" had no translation yet.
    EXPECT_EQ(search.trInput(), "patatas");
    EXPECT_EQ(search.trOutput(), "tomatoes");
    // Now the late reply leaves the server, and the wait below gives it time to arrive. "tomates"
    // must not replace the output or change the busy state.
    clock.advance(1);
    QTest::qWait(100);
    EXPECT_EQ(search.trOutput(), "tomatoes");
    EXPECT_FALSE(search.trBusy());
}

} // namespace
