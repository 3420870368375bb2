// The quick-search model over fakes: the hotkey from modifier events, suggestions from the
// fake server, the pipeline over recorded providers, the heights it writes into its host,
// and the key store.

#include "Features/Search/QuickSearch.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSecretStore.h"
#include "FakeWebServer.h"
#include "Features/Search/AnswerProviders.h"
#include "LogCount.h"
#include "NotchCore/SearchHotkey.h"
#include "Platform/KeyFile.h"
#include "Platform/Log.h"
#include "Platform/QtWebClient.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>

using NotchCore::AnswerPhase;
using NotchCore::SearchHotkey;

namespace {

/// Providers that record what was asked, in order, and answer when the test says so.
class RecordedProviders final : public AnswerProviders {
public:
    struct Call {
        QString what;
        QString query;
        std::function<void()> noAnswer;
    };

    // Besides queueing the empty answer, this keeps `done`, so a test can answer with a real
    // conversion, or late, after a newer query has come in. The next currency call overwrites it.
    void currency(const QString& q, QObject*, std::function<void(std::optional<NotchCore::Conversion>)> done) override
    {
        record("currency", q, [done] { done(std::nullopt); });
        currencyDone = done;
    }
    void translate(const NotchCore::TranslationRequest& r, QObject*,
                   std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done) override
    {
        record("translate", QString::fromStdString(r.text), [done] { done(std::nullopt); });
    }
    void define(const QString& q, QObject*, std::function<void(std::optional<NotchCore::DictEntry>)> done) override
    {
        record("define", q, [done] { done(std::nullopt); });
    }
    // webDone doubles as the sign that the web has been asked, since it stays empty until the
    // first such call.
    void webAnswer(const QString& q, const QString& key, QObject*, std::function<void(WebOutcome)> done) override
    {
        record("web", q, [done] { done({}); });
        webKey = key;
        webDone = done;
    }
    void encyclopedia(const QString& q, QObject*,
                      std::function<void(std::optional<NotchCore::WikiSummary>)> done) override
    {
        record("encyclopedia", q, [done] { done(std::nullopt); });
        encyclopediaDone = done;
    }
    void ai(const QString& q, QObject*, std::function<void(bool)> done) override
    {
        record("ai", q, [done] { done(false); });
    }

    /// Answers every call with nothing until none is left waiting.
    void answerAllWithNothing()
    {
        // An answer can make the pipeline ask the next provider before next() returns, which adds
        // a new entry to `waiting`. So each entry leaves the queue before it runs and the loop
        // checks the queue afresh, and one call to this method plays a whole chain to its end.
        while (!waiting.empty()) {
            auto next = std::move(waiting.front());
            waiting.pop_front();
            next();
        }
    }

    QStringList order;
    // Empty answers for the calls still out, oldest first. Calling a kept `done` directly does not
    // remove its entry here.
    std::deque<std::function<void()>> waiting;
    std::function<void(std::optional<NotchCore::Conversion>)> currencyDone;
    std::function<void(WebOutcome)> webDone;
    std::function<void(std::optional<NotchCore::WikiSummary>)> encyclopediaDone;
    QString webKey;

private:
    void record(const QString& what, const QString& q, std::function<void()> noAnswer)
    {
        order << what + ":" + q;
        waiting.push_back(std::move(noAnswer));
    }
};

// Two kinds of time are at work in these tests: typing pauses and the server's reply delays follow
// the fake clock and move with clock.advance(), while the requests themselves cross a real
// connection and need QTest::qWaitFor. `search` is built from the members declared above it, so
// they must stay above it to be constructed first and destroyed after it.
class QuickSearchTest : public ::testing::Test {
protected:
    QuickSearchTest()
    {
        // The host is a plain QObject, and these dynamic properties are all the search needs from
        // it. It starts as an open notch showing the search, so once it is attached show() has
        // nothing to ask for.
        host.setProperty("searchHeight", 0.0);
        host.setProperty("searching", true);
        host.setProperty("isOpen", true);
        QObject::connect(&search, &QuickSearch::closeRequested, &search, [this](QObject* h) { closed << h; });
    }

    /// Types `text` one keystroke at a time, `gap` seconds apart.
    void type(const QString& text, double gap = 0.05)
    {
        // Passes each prefix as a text field would: "wea" arrives as "w", "we", "wea". The clock
        // also moves after the last key, so `gap` seconds of the following pause have already gone
        // by on return.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            search.setQuery(text.left(i));
            clock.advance(gap);
        }
    }

    double height() const { return host.property("searchHeight").toDouble(); }

    // Searched for the secret key at the end of the key storage test. As the first member it
    // outlives all the others.
    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::FakeEventMonitor monitor;
    Testing::TempPrefs m_prefs;
    Prefs& prefs = m_prefs.prefs;
    Testing::FakeWebServer server{clock};
    Platform::QtWebClient web{clock};
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    RecordedProviders providers;
    QList<QUrl> opened;
    // A page to open is noted in `opened` and reported as opened, so no browser starts. The
    // services lie under the fake server's address, hence paths such as /web-search/search.
    QuickSearch search{{clock, prefs, monitor, web, Platform::WebServices::under(server.baseUrl()), keys, providers,
                        [this](const QUrl& url) {
                            opened << url;
                            return true;
                        }}};
    QObject host;
    QList<QObject*> closed;
};

TEST_F(QuickSearchTest, DoubleControlFromTheMonitorAsksForTheSearch)
{
    search.start();
    EXPECT_TRUE(monitor.isRunning());
    QSignalSpy toggles(&search, &QuickSearch::toggleRequested);
    // `flags` holds the modifiers still down after the event: pressing Control alone sends ctrl,
    // releasing it sends 0. One tap is therefore two calls.
    const auto press = [&](int key, quint32 flags, double at) { emit monitor.modifierChanged(key, flags, at); };
    const quint32 ctrl = SearchHotkey::kControlFlag;
    const int left = SearchHotkey::kLeftControl;

    // Times are the display server's, in seconds; only differences count.
    press(left, ctrl, 100.0);
    press(left, 0, 100.1);
    press(left, ctrl, 100.2);
    press(left, 0, 100.3);
    EXPECT_EQ(toggles.size(), 1);

    // Another key between the taps breaks the pair.
    press(left, ctrl, 101.0);
    press(left, 0, 101.1);
    emit monitor.otherKeyPressed();
    press(left, ctrl, 101.2);
    press(left, 0, 101.3);
    EXPECT_EQ(toggles.size(), 1);

    // Shift held makes a chord, not a tap.
    press(SearchHotkey::kLeftShift, SearchHotkey::kShiftFlag, 102.0);
    press(left, ctrl | SearchHotkey::kShiftFlag, 102.1);
    press(left, SearchHotkey::kShiftFlag, 102.15);
    press(left, ctrl | SearchHotkey::kShiftFlag, 102.2);
    press(left, SearchHotkey::kShiftFlag, 102.25);
    press(SearchHotkey::kLeftShift, 0, 102.3);
    EXPECT_EQ(toggles.size(), 1);

    // Switched off, nothing; on again, without a restart, it fires.
    prefs.setQuickSearchEnabled(false);
    // The taps keep the rhythm of the first pair that fired, 0.1 s down and 0.2 s from press to
    // press, so the setting alone accounts for the silence.
    for (double t : {103.0, 103.2}) {
        press(left, ctrl, t);
        press(left, 0, t + 0.1);
    }
    EXPECT_EQ(toggles.size(), 1);
    prefs.setQuickSearchEnabled(true);
    for (double t : {104.0, 104.2}) {
        press(SearchHotkey::kRightControl, ctrl, t);
        press(SearchHotkey::kRightControl, 0, t + 0.1);
    }
    EXPECT_EQ(toggles.size(), 2);
}

TEST_F(QuickSearchTest, ShowAsksOnlyWhenTheHostIsNotAlreadyShowingIt)
{
    QSignalSpy toggles(&search, &QuickSearch::toggleRequested);
    search.show();
    EXPECT_EQ(toggles.size(), 1);
    search.attach(&host);
    search.show();
    EXPECT_EQ(toggles.size(), 1);
    host.setProperty("isOpen", false);
    search.show();
    EXPECT_EQ(toggles.size(), 2);

    QObject other;
    // Detaching an object that is not the current host must change nothing, or one notch going
    // away could take the search from another that is showing it.
    search.detach(&other);
    EXPECT_EQ(search.host(), &host);
    search.detach(&host);
    EXPECT_EQ(search.host(), nullptr);
}

TEST_F(QuickSearchTest, SuggestionsComeFromTheServerOncePerPauseInTyping)
{
    QList<Testing::FakeWebServer::Request> asked;
    QObject::connect(&server, &Testing::FakeWebServer::requestReceived, &server,
                     [&](const Testing::FakeWebServer::Request& r) { asked << r; });
    server.on("GET", "/suggestions/complete/search",
              Testing::FakeWebServer::Reply::json(
                  R"(["wea",["weather","weather today","wealth","weasel","weapon","wear","weave"]])"));
    search.attach(&host);

    // One character sends nothing; a burst of typing sends its last text once, trimmed.
    search.setQuery(QStringLiteral("w"));
    clock.advance(0.5);
    // The six keystrokes come 0.05 s apart, too close together for any of the partial texts to be
    // sent. With the 0.05 s after the last key and the 0.14 s below, the pause reaches 0.19 s and
    // the request goes out. The count of one request also shows that the lone "w" sent nothing,
    // even after half a second.
    type(QStringLiteral("  wea "));
    EXPECT_TRUE(search.suggestions().isEmpty());
    clock.advance(0.14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.suggestions().isEmpty(); }, 5000));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryItem("client"), "firefox");
    EXPECT_EQ(asked[0].queryItem("q"), "wea");
    // The server offered seven; the list is cut to five, and the height follows the shortened
    // list.
    EXPECT_EQ(search.suggestions().size(), 5);
    EXPECT_EQ(height(), 270);

    // The arrow keys walk them; Return asks the highlighted one.
    search.move(1);
    // No row is highlighted at first (-1), so two steps down reach index 1. Editing the text puts
    // it back to -1, because the highlight belonged to the suggestions for the old text.
    search.move(1);
    EXPECT_EQ(search.selected(), 1);
    search.setQuery(QStringLiteral("weat"));
    EXPECT_EQ(search.selected(), -1);

    // A reply that arrives after Return started an answer lands nowhere.
    server.on("GET", "/suggestions/complete/search", [](const Testing::FakeWebServer::Request&) {
        auto reply = Testing::FakeWebServer::Reply::json(R"(["weat",["late"]])");
        reply.delay = 1;
        return reply;
    });
    clock.advance(0.14);
    // The request must have reached the server before Return is pressed. Otherwise submit() would
    // meet a request not yet sent, and the late reply would not be tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }, 5000));
    search.submit();
    EXPECT_EQ(search.answerState(), "loading");
    EXPECT_TRUE(search.suggestions().isEmpty());
    clock.advance(1);
    // The advance above releases the held reply; this real wait gives it time to arrive. There is
    // no condition to wait for, as the expected result is that nothing changes.
    QTest::qWait(200);
    EXPECT_TRUE(search.suggestions().isEmpty());
}

TEST_F(QuickSearchTest, HeightsFollowTheState)
{
    search.attach(&host);
    EXPECT_EQ(height(), 112);
    search.setQuery(QStringLiteral("2+2"));
    search.submit();
    EXPECT_EQ(search.answerKind(), "calc");
    EXPECT_EQ(search.answerState(), "done");
    EXPECT_FALSE(search.isAnswering());
    // Until the card reports its content height, 40 stands in for it on top of a fixed 184. A
    // report of 100 then gives 184 + 100 = 284.
    EXPECT_EQ(height(), 40 + 184);
    search.reportContentHeight(100);
    EXPECT_EQ(height(), 284);
    // A difference as small as 0.4 leaves the stored height at 100.
    search.reportContentHeight(100.4);
    EXPECT_EQ(search.state().answerContentHeight, 100);
    // The height stops at 340, which leaves 340 - 184 = 156 for the content however tall it is.
    search.reportContentHeight(500);
    EXPECT_EQ(height(), 340);
    search.askForKey();
    EXPECT_EQ(height(), 272);

    // Without a host nothing is written anywhere.
    search.detach(&host);
    // The 1 is a marker: the conversion below is answered as usual, and a height written to the
    // detached host would replace it.
    host.setProperty("searchHeight", 1.0);
    search.setQuery(QStringLiteral("5 km to mi"));
    search.submit();
    EXPECT_EQ(search.answerKind(), "conversion");
    EXPECT_EQ(height(), 1);
}

TEST_F(QuickSearchTest, ReturnAnswersInPlaceThenOpensTheBrowser)
{
    search.attach(&host);
    search.submit();
    search.setQuery(QStringLiteral("   "));
    search.submit();
    EXPECT_TRUE(providers.order.isEmpty());
    EXPECT_EQ(search.answerState(), "idle");

    search.setQuery(QStringLiteral("3 * 4"));
    search.submit();
    EXPECT_EQ(search.conversion().value("output"), "12");
    EXPECT_TRUE(opened.isEmpty());
    // A second Return on the finished answer searches the web and closes the search.
    search.submit();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), "/web-search/search");
    EXPECT_EQ(opened[0].query(QUrl::FullyDecoded), "q=3 * 4");
    EXPECT_EQ(closed, QList<QObject*>{&host});

    // A typed site opens at once; one under the search provider's domain is asked.
    search.setQuery(QStringLiteral("example.org"));
    search.submit();
    EXPECT_EQ(opened.last(), QUrl("https://example.org"));
    search.setQuery(QStringLiteral("maps.google.com"));
    search.submit();
    // Still the two pages from before: maps.google.com went to the answer chain instead, which now
    // waits for its first provider.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(search.answerState(), "loading");
    EXPECT_EQ(search.destination(QStringLiteral("  ")), QUrl());
}

TEST_F(QuickSearchTest, TheChainAsksInOrderAndASupersededChainWritesNothing)
{
    search.attach(&host);
    search.setQuery(QStringLiteral("serendipity"));
    search.submit();
    ASSERT_EQ(providers.order, QStringList{"currency:serendipity"});
    // A newer query while the currency call is out: the old answer lands nowhere.
    auto oldCurrency = providers.currencyDone;
    // Drops the queued empty answer of the first chain, so that the copy in oldCurrency is its one
    // remaining way to answer. The copy is needed because the second submit() overwrites
    // currencyDone.
    providers.waiting.clear();
    search.setQuery(QStringLiteral("translate hello to french"));
    search.submit();
    oldCurrency(NotchCore::Conversion{"1 X", "2 Y", std::nullopt});
    EXPECT_EQ(search.answerState(), "loading");
    EXPECT_FALSE(search.state().conversion);

    providers.answerAllWithNothing();
    // Each provider is asked after the one before it came back empty. The translator gets the text
    // to translate, the others the whole query. The web is absent because no Tavily key is stored.
    EXPECT_EQ(providers.order,
              (QStringList{"currency:serendipity", "currency:translate hello to french", "translate:hello",
                           "define:translate hello to french", "encyclopedia:translate hello to french"}));
    EXPECT_EQ(search.answerState(), "failed");
    EXPECT_EQ(search.answerMessage().toStdString(), NotchCore::QueryPipeline::kNoQuickAnswer);
    EXPECT_FALSE(search.isAnswering());

    // Editing the field away from the answer clears it.
    search.setQuery(QStringLiteral("translate hello to frenc"));
    EXPECT_EQ(search.answerState(), "idle");
}

TEST_F(QuickSearchTest, KeysAreStoredTrimmedAndTheWaitingQuestionIsAskedAgain)
{
    const QString key = QStringLiteral("tvly-secret-77aa");
    search.attach(&host);
    search.setQuery(QStringLiteral("who wrote dune"));
    search.submit();
    providers.answerAllWithNothing();
    search.askForKey();
    // Emptied so that the next entry can come only from the question being asked again.
    providers.order.clear();

    search.setTavilyKey("  " + key + "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.hasTavilyKey(); }, 5000));
    EXPECT_EQ(secrets.items.value(Platform::KeyFile::kTavily), key);
    EXPECT_TRUE(search.keyMessage().isEmpty());
    // The question that waited for a key is asked again, with the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !providers.order.isEmpty(); }, 5000));
    EXPECT_EQ(search.answerState(), "loading");
    // The keyring answers at once here, so each answer leads straight to the next call.
    while (!providers.webDone && !providers.waiting.empty()) {
        // answerAllWithNothing() will not do here, as it would answer the web call with nothing
        // too. This loop stops once webDone is set and leaves that call open for the real answer
        // below.
        auto next = std::move(providers.waiting.front());
        providers.waiting.pop_front();
        next();
    }
    ASSERT_TRUE(providers.webDone);
    EXPECT_EQ(providers.webKey, key);
    providers.webDone({NotchCore::AnswerChain::WebAnswer{"Frank Herbert", {{"site", "https://example.org"}}, {}}, {}});
    EXPECT_EQ(search.answerKind(), "web");
    EXPECT_EQ(search.answer(), "Frank Herbert");
    EXPECT_EQ(search.sources().size(), 1);

    // Spaces only remove the key.
    search.setTavilyKey(QStringLiteral("   "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.hasTavilyKey(); }, 5000));
    EXPECT_FALSE(secrets.items.contains(Platform::KeyFile::kTavily));

    // Without a keyring the prompt says so and nothing is kept.
    secrets.status = Platform::SecretStore::Status::Unavailable;
    search.setKey(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.keyMessage().isEmpty(); }, 5000));
    EXPECT_TRUE(search.keyMessage().contains("cannot be stored"));
    EXPECT_FALSE(search.hasGeminiKey());
    EXPECT_TRUE(secrets.items.isEmpty());
    // The key must not end up in a file when the keyring refuses it, so the folder given to
    // KeyFile stays empty.
    EXPECT_TRUE(QDir(keyFolder.path()).isEmpty());
    EXPECT_EQ(Testing::logCount(log, key), 0);
}

} // namespace

TEST_F(QuickSearchTest, TheKeysAreReadWhenFirstNeededAndAnEarlyQuestionWaitsForThem)
{
    // Nothing at rest shows whether keys are saved: the keyring is asked only by what shows
    // the flags (a notch's search, the floating panel, the settings' key rows), once.
    const std::vector<std::pair<const char*, std::function<void(QuickSearch&)>>> firstNeeds = {
        {"a notch shows search", [&](QuickSearch& s) { s.attach(&host); }},
        {"the floating panel", [](QuickSearch& s) { s.showFloating(); }},
        {"the settings' key rows", [](QuickSearch& s) { s.readKeys(); }},
    };
    for (const auto& [what, need] : firstNeeds) {
        SCOPED_TRACE(what);
        Testing::FakeSecretStore store;
        store.items.insert(Platform::KeyFile::kGemini, QStringLiteral("g-saved"));
        Platform::KeyFile storeKeys{store, keyFolder.path()};
        // A new store and search for each case, since a search reads its keys once and the counter
        // has to start from 0.
        QuickSearch fresh{{clock, prefs, monitor, web, {}, storeKeys, providers, {}}};
        fresh.start();
        EXPECT_EQ(store.reads, 0);
        need(fresh);
        // Two reads, for the Gemini and the Tavily key. A key that is not there counts as read
        // too, so the later needs below do not ask for it again.
        EXPECT_EQ(store.reads, 2);
        EXPECT_TRUE(fresh.hasGeminiKey());
        EXPECT_FALSE(fresh.hasTavilyKey());
        fresh.attach(&host);
        fresh.readKeys();
        EXPECT_EQ(store.reads, 2);
    }

    // A question asked before the keyring has answered waits, then asks what the key allows.
    secrets.items.insert(Platform::KeyFile::kTavily, QStringLiteral("tvly-saved"));
    // Has to be set before attach(), which starts the read. While it holds, the keyring gives no
    // answer until answerAll().
    secrets.held = true;
    search.attach(&host);
    search.setQuery(QStringLiteral("who wrote dune"));
    search.submit();
    EXPECT_EQ(search.answerState(), "loading");
    EXPECT_TRUE(search.isAnswering());
    EXPECT_TRUE(providers.order.isEmpty());
    secrets.held = false;
    secrets.answerAll();
    EXPECT_TRUE(search.hasTavilyKey());
    providers.answerAllWithNothing();
    EXPECT_TRUE(providers.order.contains(QStringLiteral("web:who wrote dune")))
        << providers.order.join(", ").toStdString();
    EXPECT_EQ(providers.webKey, QStringLiteral("tvly-saved"));

    // A question dropped while it waited never starts.
    Testing::FakeSecretStore slow;
    slow.held = true;
    Platform::KeyFile slowKeys{slow, keyFolder.path()};
    QuickSearch waiting{{clock, prefs, monitor, web, {}, slowKeys, providers, {}}};
    QObject other;
    waiting.attach(&other);
    waiting.setQuery(QStringLiteral("who wrote emma"));
    waiting.submit();
    // Editing the text drops the waiting question, so the keyring's answer below finds nothing to
    // start.
    waiting.setQuery(QStringLiteral("who wrote em"));
    EXPECT_FALSE(waiting.isAnswering());
    slow.answerAll();
    providers.answerAllWithNothing();
    // `providers` is shared with the first search and already lists its calls, so the check looks
    // for the dropped question's text and not for an empty list.
    EXPECT_FALSE(providers.order.join(",").contains(QStringLiteral("emma")));
}
