/*
 * Follows a typed query through the search box: where its text would lead, what Return does with
 * it, and how asking, editing and attaching change the search state. Most functions under test
 * take a SearchState, and some change it in place, so several tests reuse one state and rely on
 * what the earlier calls left in it. States are often filled in directly to reach a phase without
 * running a real search.
 */
#include "NotchCore/QueryPipeline.h"

#include "AnswerPrinters.h"
#include "SearchPrinters.h"

#include <gtest/gtest.h>

using namespace NotchCore;
using namespace NotchCore::QueryPipeline;
using Kind = Destination::Kind;

namespace {

Destination address(std::string text)
{
    return {Kind::address, std::move(text)};
}

// The text is kept as typed and not turned into an address of the search provider.
Destination search(std::string text)
{
    return {Kind::webSearch, std::move(text)};
}

// A selection of -1 means that no suggestion is highlighted. The query stays empty until the test
// sets it.
SearchState withSuggestions(std::vector<std::string> suggestions, int selected = -1)
{
    SearchState s;
    s.suggestions = std::move(suggestions);
    s.selected = selected;
    return s;
}

} // namespace

TEST(QueryPipeline, DestinationTable)
{
    struct Case {
        const char* text;
        // Empty when the text is blank, as there is nowhere to go.
        std::optional<Destination> expected;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"  \n\t ", std::nullopt},
        {"https://example.com/a?b=c", address("https://example.com/a?b=c")},
        {"  http://example.com  ", address("http://example.com")},
        {"HTTPS://Example.com", address("HTTPS://Example.com")},
        {"example.com", address("https://example.com")},
        {"news.bbc.co.uk", address("https://news.bbc.co.uk")},
        {"bücher.de", address("https://bücher.de")},
        {"пример.рф", address("https://пример.рф")},
        {"example.com/path", search("example.com/path")},
        {"version 1.2", search("version 1.2")},
        {"1.2.3", search("1.2.3")},
        {"a.b", search("a.b")},
        {"x.c0m", search("x.c0m")},
        {"what is a.com", search("what is a.com")},
        {"https://", search("https://")},
        {"https://example.com is nice", search("https://example.com is nice")},
        {"hello", search("hello")},
        {"2+2", search("2+2")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destination(c.text), c.expected) << c.text;
}

TEST(QueryPipeline, SitesAreAddressesOffTheSearchProvidersDomain)
{
    EXPECT_TRUE(isSite(address("https://example.com")));
    // User name, port and path play no part; the host alone decides.
    EXPECT_TRUE(isSite(address("https://user@example.com:8080/x")));
    EXPECT_FALSE(isSite(address("https://google.com")));
    EXPECT_FALSE(isSite(address("https://maps.google.com/x")));
    EXPECT_FALSE(isSite(address("HTTPS://WWW.GOOGLE.COM")));
    // The text looks like a host, but the kind of destination is checked first.
    EXPECT_FALSE(isSite(search("example.com")));
    // Another domain that merely ends in the same letters is a site of its own.
    EXPECT_TRUE(isSite(address("https://notgoogle.com")));
    // The host comes back in lower case, which is what lets the upper-case address above match the
    // provider's domain.
    EXPECT_EQ(hostOf("https://user:pw@Example.COM:443/p?q#f"), "example.com");
    // Colons inside the brackets belong to the IPv6 address; only the one after the closing
    // bracket starts the port.
    EXPECT_EQ(hostOf("http://[::1]:8080/"), "[::1]");
}

TEST(QueryPipeline, SubmitTable)
{
    // Query and answered query are equal and the phase is done, the combination that makes a
    // second Return open the search. The next two states are copies that differ in the phase
    // alone.
    SearchState doneCalc;
    doneCalc.query = "2+2";
    doneCalc.answeredQuery = "2+2";
    doneCalc.answerState = {AnswerPhase::done, {}};
    SearchState failed = doneCalc;
    failed.answerState = AnswerState::failed("No");
    SearchState loading = doneCalc;
    loading.answerState = {AnswerPhase::loading, {}};
    SearchState blank;
    blank.query = "   ";
    SearchState typedSite;
    typedSite.query = "example.com";
    SearchState googleSite;
    googleSite.query = "maps.google.com";
    // The chosen suggestion has spaces around it, so the raw and the trimmed text can be told
    // apart in the result.
    SearchState chosen = withSuggestions({"weather", " weather today "}, 1);
    chosen.query = "wea";
    // Index 3 in a list of one: the selection must be checked against the list before it is used.
    SearchState selectionOutOfRange = withSuggestions({"weather"}, 3);
    selectionOutOfRange.query = "wea";

    struct Case {
        const char* what;
        SearchState state;
        bool panel;
        Submit::Action action;
        // The text as it stood in the query or the suggestion; trimmed is the same text without
        // the outer spaces.
        std::string chosen;
        std::string trimmed;
    };
    // Blank text is refused first. The floating panel opens whatever else it holds, a typed site
    // opens without asking, and otherwise Return asks unless this very text already has a finished
    // or failed answer. A host under the provider's domain is an address but not a site, so it is
    // asked.
    const Case cases[] = {
        {"first Return answers in place", [] { SearchState s; s.query = " 2+2 "; return s; }(), false,
         Submit::Action::ask, " 2+2 ", "2+2"},
        {"second Return on a done answer opens the search", doneCalc, false, Submit::Action::open, "2+2", "2+2"},
        {"second Return on a failed answer opens the search", failed, false, Submit::Action::open, "2+2", "2+2"},
        {"Return while loading asks again", loading, false, Submit::Action::ask, "2+2", "2+2"},
        {"the floating panel always opens", [] { SearchState s; s.query = "2+2"; return s; }(), true,
         Submit::Action::open, "2+2", "2+2"},
        {"blank does nothing", blank, false, Submit::Action::nothing, "   ", ""},
        {"a typed site opens at once", typedSite, false, Submit::Action::open, "example.com", "example.com"},
        {"a site under the provider's domain is asked", googleSite, false, Submit::Action::ask, "maps.google.com",
         "maps.google.com"},
        {"the chosen suggestion is asked", chosen, false, Submit::Action::ask, " weather today ", "weather today"},
        {"a selection past the list uses the query", selectionOutOfRange, false, Submit::Action::ask, "wea", "wea"},
    };
    for (const Case& c : cases) {
        const Submit s = submit(c.state, c.panel);
        EXPECT_EQ(s.action, c.action) << c.what;
        EXPECT_EQ(s.chosen, c.chosen) << c.what;
        EXPECT_EQ(s.trimmed, c.trimmed) << c.what;
        // The destination only matters when something is opened, so the other rows do not check
        // it.
        if (s.action == Submit::Action::open) {
            EXPECT_EQ(s.destination, destination(c.trimmed)) << c.what;
        }
    }
}

TEST(QueryPipeline, MoveWalksTheSuggestions)
{
    // Starts at -1, so the first step down lands on index 0. The fourth step stays at 2, because
    // the walk stops at the end and does not wrap around.
    SearchState s = withSuggestions({"a", "b", "c"});
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        move(s, 1);
        seen.push_back(s.selected);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2}));
    s.selected = 0;
    move(s, -1);
    EXPECT_EQ(s.selected, -1);
    // Going up from the first suggestion leaves the list, and -1 is the lowest value however often
    // it is repeated.
    move(s, -1);
    EXPECT_EQ(s.selected, -1);

    // With no suggestions the call changes nothing, and even a stale index is left as it was.
    SearchState empty;
    empty.selected = 2;
    move(empty, 1);
    EXPECT_EQ(empty.selected, 2);
}

TEST(QueryPipeline, EditingAwayFromTheAnsweredQueryClearsTheAnswer)
{
    SearchState s;
    // A new state has an empty query, so setting an empty one is no change and asks for no
    // suggestions.
    EXPECT_EQ(setQuery(s, ""), QueryChange::unchanged);
    EXPECT_EQ(setQuery(s, "h"), QueryChange::suggest);

    s.query = "hola in english";
    s.answeredQuery = "hola in english";
    s.answerState = {AnswerPhase::done, {}};
    s.answerKind = AnswerKind::translation;
    s.trInput = "hola";
    s.trOutput = "hello";
    s.trBusy = true;
    s.trSource = "es";
    s.answerGrounded = false;
    s.suggestions = {"x"};
    s.selected = 0;

    // An edit away from the answered text takes the answer and the box with it.
    EXPECT_EQ(setQuery(s, "hola in englis"), QueryChange::answerCleared);
    EXPECT_EQ(s.answerState.phase, AnswerPhase::idle);
    EXPECT_EQ(s.answerKind, AnswerKind::ai);
    EXPECT_EQ(s.trInput, "");
    EXPECT_EQ(s.trOutput, "");
    EXPECT_FALSE(s.trBusy);
    // From here on the fields that clearing must leave alone: the source language, the grounded
    // flag and the suggestions with their selection.
    EXPECT_EQ(s.trSource, "es");
    EXPECT_FALSE(s.answerGrounded);
    EXPECT_EQ(s.suggestions, std::vector<std::string>{"x"});
    EXPECT_EQ(s.selected, 0);

    SearchState kept;
    // Removing the trailing space is a real edit, yet the new text equals the answered one, so the
    // answer stays and only new suggestions are wanted.
    kept.query = "2+2 ";
    kept.answeredQuery = "2+2";
    kept.answerState = {AnswerPhase::done, {}};
    EXPECT_EQ(setQuery(kept, "2+2"), QueryChange::suggest);
    EXPECT_EQ(kept.answerState.phase, AnswerPhase::done);
}

TEST(QueryPipeline, AskAnswersCalculatorAndUnitsAtOnce)
{
    ASSERT_TRUE(setCurrentLocale("en_US"));
    SearchState s;
    // Leftovers of an earlier search, each set away from its default, so that the checks below
    // prove ask cleared them.
    s.suggestions = {"a"};
    s.selected = 0;
    s.answerGrounded = false;
    s.webImage = "https://x/y.png";
    s.sources = {{"a", "https://a"}};

    EXPECT_EQ(ask(s, "2+2"), AskStart::answered);
    EXPECT_EQ(s.answerKind, AnswerKind::calc);
    EXPECT_EQ(s.answerState.phase, AnswerPhase::done);
    ASSERT_TRUE(s.conversion);
    EXPECT_EQ(s.conversion->output, "4");
    EXPECT_TRUE(s.suggestions.empty());
    EXPECT_EQ(s.selected, -1);
    EXPECT_TRUE(s.answerGrounded);
    EXPECT_FALSE(s.webImage);
    EXPECT_TRUE(s.sources.empty());
    EXPECT_EQ(s.answeredQuery, "2+2");

    // The same state is used again, so this also shows that a new answer replaces the
    // calculator's.
    EXPECT_EQ(ask(s, "5 km to mi"), AskStart::answered);
    EXPECT_EQ(s.answerKind, AnswerKind::conversion);
    EXPECT_EQ(s.answerState.phase, AnswerPhase::done);

    // A currency amount is not answered on the spot: the state goes to loading and the caller has
    // to run the chain. The kilometre result must be gone by then, or it would show under the new
    // question.
    EXPECT_EQ(ask(s, "100 usd to eur"), AskStart::chain);
    EXPECT_EQ(s.answerKind, AnswerKind::ai);
    EXPECT_EQ(s.answerState.phase, AnswerPhase::loading);
    EXPECT_FALSE(s.conversion);
}

TEST(QueryPipeline, HighlightMarksTheFirstMatchIgnoringCase)
{
    EXPECT_EQ(highlight("paris", "Paris is the capital. Paris is big."), "**Paris** is the capital. Paris is big.");
    // The marked words keep the letter case of the text, not that of the query.
    EXPECT_EQ(highlight("Eiffel Tower", "The eiffel tower stands"), "The **eiffel tower** stands");
    // Case is ignored beyond ASCII too: ü matches Ü.
    EXPECT_EQ(highlight("Zürich", "In ZÜRICH today"), "In **ZÜRICH** today");
    EXPECT_EQ(highlight("Rome", "Nothing here"), "Nothing here");
    // An empty string is found at the start of any text, so without its own rule it would put bare
    // asterisks in front.
    EXPECT_EQ(highlight("", "Text"), "Text");
}

TEST(QueryPipeline, KeysAskTheWaitingQuestionAgain)
{
    SearchState s;
    s.answerState = {AnswerPhase::needsKey, {}};
    s.answeredQuery = "who won";
    // Three things are needed together: the phase that waits for a key, a key, and a question to
    // repeat. The steps below take them away one at a time.
    EXPECT_FALSE(asksAgainAfterKeyChange(s));
    s.hasTavilyKey = true;
    EXPECT_TRUE(asksAgainAfterKeyChange(s));
    s.answerState = {};
    EXPECT_FALSE(asksAgainAfterKeyChange(s));
    s.answerState = {AnswerPhase::needsKey, {}};
    s.answeredQuery.clear();
    EXPECT_FALSE(asksAgainAfterKeyChange(s));

    EXPECT_EQ(trimmedKey("  \n"), "");
    EXPECT_EQ(trimmedKey(" tvly-abc\n"), "tvly-abc");
}

TEST(QueryPipeline, AttachResetsAndDemoFillsAnAnswer)
{
    SearchState s;
    s.query = "mount kilimanjaro height";
    s.suggestions = {"a", "b"};
    s.selected = 1;
    s.answerKind = AnswerKind::web;
    s.answerState = {AnswerPhase::done, {}};
    s.answer = "x";

    // Copied before either call, so demoAnswer and attach both start from the same filled state.
    SearchState demo = s;
    demoAnswer(demo);
    EXPECT_EQ(demo.answerKind, AnswerKind::web);
    EXPECT_EQ(demo.answerState.phase, AnswerPhase::done);
    EXPECT_EQ(demo.answeredQuery, "mount kilimanjaro height");
    EXPECT_EQ(demo.sources.size(), 2u);
    EXPECT_EQ(demo.sources[1].title, kEncyclopediaSourceLabel);
    EXPECT_TRUE(demo.suggestions.empty());

    attach(s);
    SearchState fresh;
    // Takes this one flag out of the comparison, so the test does not settle whether attach resets
    // it.
    fresh.answerGrounded = s.answerGrounded;
    // Compares the whole state, but a field that attach fails to reset is noticed only if it was
    // given a value other than its default above.
    EXPECT_EQ(s, fresh);
}

TEST(QueryPipeline, BrowserDestinationUsesTheHighlightedSuggestion)
{
    SearchState s = withSuggestions({"example.org"}, 0);
    s.query = "exa";
    // The highlighted suggestion wins over the typed "exa" and goes through the same address rules
    // as typed text.
    EXPECT_EQ(browserDestination(s), address("https://example.org"));
    s.selected = -1;
    EXPECT_EQ(browserDestination(s), search("exa"));
    // Text passed explicitly takes the place of the query even when blank, so the result is empty
    // and not a search for "exa".
    EXPECT_EQ(browserDestination(s, "  "), std::nullopt);
    EXPECT_EQ(browserDestination(s, "cats"), search("cats"));
}
