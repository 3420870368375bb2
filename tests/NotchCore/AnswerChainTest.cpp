/*
 * Drives an AnswerChain by hand with canned provider outcomes and checks which providers it asks
 * for, in what order, and what it leaves in SearchState. run() opens the query through
 * QueryPipeline::ask and then loops: feed() reads chain.next(), passes the matching outcome to the
 * chain method for that step, and records the step and the returned log lines in Providers. The
 * chain alone picks the next step, so the recorded asks are the order under test. Two further
 * tests call chain methods directly, to deliver outcomes after a cancel or before their turn,
 * which the loop can't do.
 */
#include "NotchCore/AnswerChain.h"
#include "NotchCore/QueryPipeline.h"

#include "AnswerPrinters.h"
#include "SearchPrinters.h"

#include <gtest/gtest.h>

#include <variant>

using namespace NotchCore;
using Ask = AnswerChain::Ask;

namespace {

// A type of its own, so the variant in Providers can tell a failed web call from an answer, even
// an empty one.
struct WebError {
    std::string description;
};

// Canned providers: what each one gives, and a record of what was asked, in order.
struct Providers {
    // An empty optional means the provider gave nothing. That is the default, so a test sets just
    // the outcomes it cares about and the chain moves past the rest.
    std::optional<Conversion> currency;
    std::optional<SmartAnswers::Translation> translation;
    std::optional<DictEntry> entry;
    // Separate from Keys::hasTavilyKey: that flag makes the chain ask for the web, while false
    // here makes feed() report, once asked, that the web can't be used.
    bool webKeyStored = true;
    std::variant<AnswerChain::WebAnswer, WebError> web = AnswerChain::WebAnswer{};
    std::optional<WikiSummary> wiki;
    bool aiAnswers = false;
    /// Set by the AI answer while it runs, as the AI answers do with their own failures.
    std::optional<AnswerState> aiLeaves;

    // feed() appends here and to log, so a Providers object serves one run; a second run would add
    // to the first one's record.
    std::vector<Ask> asked;
    std::vector<std::string> log;
};

// Carries out one step. It answers exactly the step next() names, because an outcome for another
// step is ignored and the chain would stay where it is.
void feed(AnswerChain& chain, SearchState& state, Providers& p)
{
    const Ask ask = chain.next();
    p.asked.push_back(ask);
    std::vector<std::string> lines;
    switch (ask) {
    case Ask::currency: lines = chain.currency(state, p.currency); break;
    case Ask::translation: lines = chain.translated(state, p.translation); break;
    case Ask::dictionary: lines = chain.defined(state, p.entry); break;
    case Ask::webAnswer:
        // Checked before p.web, so without a stored key the canned web outcome has no effect,
        // whether it is an answer or an error.
        if (!p.webKeyStored)
            lines = chain.webUnavailable(state);
        else if (auto* answer = std::get_if<AnswerChain::WebAnswer>(&p.web))
            lines = chain.webAnswered(state, *answer);
        else
            lines = chain.webFailed(state, std::get<WebError>(p.web).description);
        break;
    case Ask::encyclopedia: lines = chain.encyclopedia(state, p.wiki); break;
    case Ask::ai:
        // Must be written before aiFinished(), which finds the failure already in the state and
        // has to keep its sentence instead of putting the general one there.
        if (p.aiLeaves)
            state.answerState = *p.aiLeaves;
        lines = chain.aiFinished(state, p.aiAnswers);
        break;
    case Ask::finished: break;
    }
    p.log.insert(p.log.end(), lines.begin(), lines.end());
}

// Runs a query to its end and returns the final state. The same keys go to the state and to the
// chain, so the two agree on which providers are available.
SearchState run(const std::string& query, AnswerChain::Keys keys, Providers& p)
{
    SearchState state;
    state.query = query;
    state.hasTavilyKey = keys.hasTavilyKey;
    state.hasGeminiKey = keys.hasGeminiKey;
    // The rest of the run makes sense only if the query needs a chain. EXPECT is used because
    // ASSERT can't return from a function that has a result.
    EXPECT_EQ(QueryPipeline::ask(state, query), QueryPipeline::AskStart::chain);
    AnswerChain chain(query, keys);
    // The guard stops a chain that keeps naming the same step from hanging the test. Ten is ample:
    // the longest order expected in these tests has five asks.
    for (int guard = 0; chain.next() != Ask::finished && guard < 10; ++guard)
        feed(chain, state, p);
    return state;
}

WikiSummary paris()
{
    return {"Paris", "Capital of France", "Paris is the capital of France.", "https://upload.example/paris.jpg",
            "https://en.wikipedia.org/wiki/Paris"};
}

// Numbered from s0, so lists of different lengths share their start: sources(6) equals the first
// six entries of sources(8).
std::vector<AnswerSource> sources(int n)
{
    std::vector<AnswerSource> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"s" + std::to_string(i), "https://s" + std::to_string(i) + ".example"});
    return out;
}

} // namespace

// Runs a whole chain per row and compares the asks, the kind of answer shown and the final state.
// Comparing the full list of asks also proves that the chain stopped once it had an answer.
TEST(AnswerChain, OrderAndFirstAnswerWins)
{
    const AnswerChain::Keys noKeys{};
    const AnswerChain::Keys both{true, true};
    struct Case {
        const char* what;
        std::string query;
        AnswerChain::Keys keys;
        Providers providers;
        std::vector<Ask> asked;
        AnswerKind kind;
        AnswerState state;
    };
    Providers currency;
    currency.currency = Conversion{"100 USD", "€92.00", "1 USD = 0.92 EUR"};
    Providers dictionary;
    dictionary.entry = DictEntry{"serendipity", std::nullopt, std::nullopt, {{"noun", "luck", std::nullopt}}};
    Providers wikiOnly;
    wikiOnly.wiki = paris();
    Providers web;
    web.web = AnswerChain::WebAnswer{"It is **42**.", sources(8), "https://img.example/a.png"};
    Providers emptyWeb;
    // Has sources but no text: the text decides whether the web answered, so the chain goes on to
    // the encyclopedia.
    emptyWeb.web = AnswerChain::WebAnswer{"", sources(2), std::nullopt};
    emptyWeb.wiki = paris();
    Providers webDown;
    webDown.web = WebError{"Tavily is down. Press ↩ again for Google."};
    Providers webDownAiAnswers = webDown;
    webDownAiAnswers.aiAnswers = true;
    Providers aiAnswers;
    aiAnswers.aiAnswers = true;
    aiAnswers.wiki = paris();
    Providers aiFailsWikiShown = wikiOnly;
    Providers aiFailsNothing;
    Providers aiFailsWithItsOwnMessage;
    aiFailsWithItsOwnMessage.aiLeaves = AnswerState::failed("Gemini refused.");
    Providers noStoredKey;
    noStoredKey.webKeyStored = false;

    // Translation is missing from these orders because the queries in the table are not
    // translation requests; the step is skipped, not asked and left empty.
    const std::vector<Ask> untilWeb{Ask::currency, Ask::dictionary, Ask::webAnswer};
    const std::vector<Ask> untilAi{Ask::currency, Ask::dictionary, Ask::webAnswer, Ask::encyclopedia, Ask::ai};
    // The encyclopedia step depends on the AI key. Without one, a page found is the answer and
    // ends the chain. With one, the page is held while the AI is asked: for "paris" with {false,
    // true}, an AI answer gives kind ai, and an AI failure falls back to kind wikipedia. A web
    // error likewise ends the chain without an AI key and is passed over with one.
    const Case cases[] = {
        {"currency answers first", "100 usd to eur", both, currency, {Ask::currency}, AnswerKind::conversion,
         {AnswerPhase::done, {}}},
        {"dictionary", "define serendipity", both, dictionary, {Ask::currency, Ask::dictionary},
         AnswerKind::dictionary, {AnswerPhase::done, {}}},
        {"nothing answers without keys", "who is bob", noKeys, Providers{},
         {Ask::currency, Ask::dictionary, Ask::encyclopedia}, AnswerKind::ai,
         AnswerState::failed(std::string(QueryPipeline::kNoQuickAnswer))},
        {"encyclopedia without keys", "paris", noKeys, wikiOnly, {Ask::currency, Ask::dictionary, Ask::encyclopedia},
         AnswerKind::wikipedia, {AnswerPhase::done, {}}},
        {"web answer", "meaning of life", both, web, untilWeb, AnswerKind::web, {AnswerPhase::done, {}}},
        {"empty web answer goes on as if not asked", "paris", {true, false}, emptyWeb,
         {Ask::currency, Ask::dictionary, Ask::webAnswer, Ask::encyclopedia}, AnswerKind::wikipedia,
         {AnswerPhase::done, {}}},
        {"web error without an AI key fails with its sentence", "x", {true, false}, webDown, untilWeb, AnswerKind::ai,
         AnswerState::failed("Tavily is down. Press ↩ again for Google.")},
        {"web error with an AI key goes on", "x", both, webDownAiAnswers, untilAi, AnswerKind::ai,
         {AnswerPhase::done, {}}},
        {"key flag without a stored key skips the web", "x", {true, false}, noStoredKey,
         {Ask::currency, Ask::dictionary, Ask::webAnswer, Ask::encyclopedia}, AnswerKind::ai,
         AnswerState::failed(std::string(QueryPipeline::kNoQuickAnswer))},
        {"AI answers, the page is kept", "paris", {false, true}, aiAnswers,
         {Ask::currency, Ask::dictionary, Ask::encyclopedia, Ask::ai}, AnswerKind::ai, {AnswerPhase::done, {}}},
        {"AI fails, the page is shown", "paris", {false, true}, aiFailsWikiShown,
         {Ask::currency, Ask::dictionary, Ask::encyclopedia, Ask::ai}, AnswerKind::wikipedia, {AnswerPhase::done, {}}},
        {"AI and page both fail", "x", {false, true}, aiFailsNothing,
         {Ask::currency, Ask::dictionary, Ask::encyclopedia, Ask::ai}, AnswerKind::ai,
         AnswerState::failed(std::string(QueryPipeline::kNoAnswerCameBack))},
        {"the AI's own failure sentence stays", "x", {false, true}, aiFailsWithItsOwnMessage,
         {Ask::currency, Ask::dictionary, Ask::encyclopedia, Ask::ai}, AnswerKind::ai,
         AnswerState::failed("Gemini refused.")},
    };
    // Copied, since run() writes asked and log into the providers and the table is const.
    for (Case c : cases) {
        const SearchState state = run(c.query, c.keys, c.providers);
        EXPECT_EQ(c.providers.asked, c.asked) << c.what;
        EXPECT_EQ(state.answerKind, c.kind) << c.what;
        EXPECT_EQ(state.answerState, c.state) << c.what;
    }
}

// Checks the fields and log lines that an answer leaves behind, which the table above doesn't look
// at.
TEST(AnswerChain, WritesOfEachAnswer)
{
    Providers web;
    web.web = AnswerChain::WebAnswer{"It is **42**.", sources(8), "https://img.example/a.png"};
    SearchState state = run("meaning of life", {true, true}, web);
    EXPECT_EQ(state.answer, "It is **42**.");
    // Eight sources came in; the state keeps the first six, in order.
    EXPECT_EQ(state.sources, sources(6));
    EXPECT_EQ(state.webImage, "https://img.example/a.png");
    EXPECT_EQ(web.log, std::vector<std::string>{"Search: answered by Tavily"});

    Providers down;
    down.web = WebError{"Offline."};
    // The returned state is dropped here, as just the log line matters.
    run("x", {true, false}, down);
    EXPECT_EQ(down.log, std::vector<std::string>{"Search: Tavily failed: Offline."});

    Providers wiki;
    wiki.wiki = paris();
    state = run("paris", {}, wiki);
    // The summary opens with the page title, and that part is put in bold.
    EXPECT_EQ(state.answer, "**Paris** is the capital of France.");
    EXPECT_EQ(state.sources, (std::vector<AnswerSource>{{"wikipedia.org", "https://en.wikipedia.org/wiki/Paris"}}));
    EXPECT_EQ(state.wiki, paris());

    Providers ai;
    ai.wiki = paris();
    ai.aiAnswers = true;
    // The page is found first and the AI answers after it, so the state holds both: the page stays
    // in wiki while the kind is ai.
    state = run("paris", {false, true}, ai);
    EXPECT_EQ(state.wiki, paris());
    EXPECT_EQ(state.answerKind, AnswerKind::ai);
}

TEST(AnswerChain, TranslationFillsTheBox)
{
    // detected is the language the translator reports, shownSource what the box holds. The region
    // is dropped from en-GB, giving en, but kept in zh-TW, where it tells the script apart from
    // plain zh.
    struct Case {
        const char* detected;
        const char* shownSource;
    };
    const Case cases[] = {{"fr", "fr"}, {"en-GB", "en"}, {"zh-TW", "zh-TW"}, {"zh", "zh"}};
    for (const Case& c : cases) {
        Providers p;
        p.translation = SmartAnswers::Translation{"hola", c.detected};
        const SearchState state = run("translate hello to spanish", {}, p);
        // The list ends at translation, so a translation that succeeds keeps the dictionary from
        // being asked.
        EXPECT_EQ(p.asked, (std::vector<Ask>{Ask::currency, Ask::translation})) << c.detected;
        EXPECT_EQ(state.answerKind, AnswerKind::translation);
        EXPECT_EQ(state.trSource, c.shownSource);
        // Target and input come from the query itself: "spanish" becomes the code es, and "hello"
        // is what remains between the command words.
        EXPECT_EQ(state.trTarget, "es");
        EXPECT_EQ(state.trInput, "hello");
        EXPECT_EQ(state.trOutput, "hola");
        EXPECT_EQ(state.answerState.phase, AnswerPhase::done);
    }
    // A translation that gives nothing goes on to the dictionary.
    Providers none;
    run("translate hello to spanish", {}, none);
    // No keys were given, so the chain goes from the dictionary straight to the encyclopedia, with
    // no web or AI step.
    EXPECT_EQ(none.asked, (std::vector<Ask>{Ask::currency, Ask::translation, Ask::dictionary, Ask::encyclopedia}));
}

TEST(AnswerChain, SupersededChainWritesNothing)
{
    // Every step at which a newer query can overtake the chain: its late outcome, even a
    // failure, lands nowhere and the chain asks for nothing more.
    for (Ask cancelAt : {Ask::currency, Ask::dictionary, Ask::webAnswer, Ask::encyclopedia, Ask::ai}) {
        Providers p;
        p.web = WebError{"Offline."};
        p.wiki = paris();
        SearchState state;
        state.hasTavilyKey = state.hasGeminiKey = true;
        QueryPipeline::ask(state, "paris");
        AnswerChain chain("paris", {true, true});
        // Also stops at finished, so a chain that ends early leaves the loop and fails the ASSERT
        // below instead of spinning.
        while (chain.next() != cancelAt && chain.next() != Ask::finished) {
            // Passes the web step with neither an answer nor an error, so the chain can go on to
            // the later steps.
            if (chain.next() == Ask::webAnswer)
                chain.webUnavailable(state);
            else
                feed(chain, state, p);
        }
        ASSERT_EQ(chain.next(), cancelAt);
        // The user types a new query: the model takes it and clears the old answer.
        chain.cancel();
        QueryPipeline::setQuery(state, "rome");
        // Taken after setQuery(), which changes the state itself; the comparison below then covers
        // just what the late outcomes do.
        const SearchState before = state;

        std::vector<std::string> lines;
        auto more = [&](std::vector<std::string> l) { lines.insert(lines.end(), l.begin(), l.end()); };
        // Outcomes for several steps are delivered, whichever one was cancelled, so both the
        // awaited outcome and those out of turn must be ignored.
        more(chain.currency(state, Conversion{"1", "2", std::nullopt}));
        more(chain.defined(state, DictEntry{"paris", std::nullopt, std::nullopt, {}}));
        more(chain.webFailed(state, "Offline."));
        more(chain.webAnswered(state, {"late", sources(1), std::nullopt}));
        more(chain.encyclopedia(state, paris()));
        more(chain.aiFinished(state, false));
        EXPECT_EQ(state, before) << toString(cancelAt);
        EXPECT_TRUE(lines.empty()) << toString(cancelAt);
        EXPECT_EQ(chain.next(), Ask::finished);
    }
}

// A fresh chain waits for currency. An encyclopedia page delivered then must add no log line,
// leave wiki empty and not move the chain, or the earlier providers would be skipped.
TEST(AnswerChain, OutcomesOutOfTurnAreIgnored)
{
    SearchState state;
    QueryPipeline::ask(state, "paris");
    AnswerChain chain("paris", {});
    EXPECT_TRUE(chain.encyclopedia(state, paris()).empty());
    EXPECT_FALSE(state.wiki);
    EXPECT_EQ(chain.next(), Ask::currency);
}
