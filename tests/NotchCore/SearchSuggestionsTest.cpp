/*
 * Checks quick search without a network or timers: when suggestion and translation requests go
 * out, which replies are taken, how reply bodies are read and how tall the panel becomes. An edit
 * schedules a request with a generation number, due hands it out once the pause has passed, and
 * accept or result takes the reply by that number. The tests pass the time in as plain seconds, so
 * a pause is simulated by calling due with a later value.
 */
#include "NotchCore/QueryPipeline.h"
#include "NotchCore/SearchSuggestions.h"

#include "SearchPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NotchCore;
using Seconds = Suggestions::Seconds;

namespace {

// The model's change handling of the query: setQuery, then the suggestion schedule.
std::optional<SuggestionSchedule::Fetch> type(SearchState& s, SuggestionSchedule& schedule, std::string text,
                                              double now)
{
    // An unchanged text stops here, so it neither starts a new pause nor replaces the pending
    // request.
    if (QueryPipeline::setQuery(s, std::move(text)) == QueryPipeline::QueryChange::unchanged)
        return std::nullopt;
    return schedule.schedule(s, Seconds(now));
}

} // namespace

TEST(Suggestions, OneRequestPerPauseInTyping)
{
    SearchState s;
    s.suggestions = {"old"};
    SuggestionSchedule schedule;

    // One character clears the list and sends nothing.
    EXPECT_FALSE(type(s, schedule, "w", 0.0));
    EXPECT_TRUE(s.suggestions.empty());
    EXPECT_FALSE(schedule.due(Seconds(1)));

    // A burst of typing: only the last text goes out, 0.14 s after the last keystroke.
    type(s, schedule, "we", 1.00);
    type(s, schedule, "wea", 1.05);
    const auto fetch = type(s, schedule, "weat", 1.10);
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->text, "weat");
    EXPECT_FALSE(schedule.due(Seconds(1.2)));
    // The last keystroke was at 1.10, so the request falls due at 1.24: not yet at 1.2, but by
    // 1.25.
    const auto sent = schedule.due(Seconds(1.25));
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, *fetch);
    EXPECT_FALSE(schedule.due(Seconds(2))) << "handed out once";

    EXPECT_TRUE(schedule.accept(s, sent->generation, R"(["weat",["weather","weather today"]])"));
    EXPECT_EQ(s.suggestions, (std::vector<std::string>{"weather", "weather today"}));
}

TEST(Suggestions, TrimmedTextOfTwoCharacters)
{
    SearchState s;
    SuggestionSchedule schedule;
    EXPECT_FALSE(type(s, schedule, "  a\t ", 0));
    const auto fetch = type(s, schedule, " ab\t", 0);
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->text, "ab");
    // Two characters, whatever their bytes: an accented letter and an emoji with a skin tone.
    EXPECT_TRUE(type(s, schedule, "e\u0301\U0001F44D\U0001F3FD", 0));
    // An emoji and its skin tone are two code points but one character, so nothing is sent.
    EXPECT_FALSE(type(s, schedule, "\U0001F44D\U0001F3FD", 0));
    EXPECT_EQ(Suggestions::queryItems("ab"),
              (std::vector<std::pair<std::string, std::string>>{{"client", "firefox"}, {"q", "ab"}}));
}

TEST(Suggestions, EveryChangePutsTheSelectionBack)
{
    SearchState s;
    SuggestionSchedule schedule;
    s.suggestions = {"a", "b"};
    s.selected = 1;
    type(s, schedule, "x", 0);
    // -1 means that no row is selected. The selection goes back even for a single character, which
    // schedules no request.
    EXPECT_EQ(s.selected, -1);
    s.selected = 0;
    type(s, schedule, "xy", 0);
    EXPECT_EQ(s.selected, -1);
}

TEST(Suggestions, ReplyBodies)
{
    struct Case {
        const char* body;
        std::optional<std::vector<std::string>> expected;
    };
    // An empty list is a valid reply with no suggestions, while nullopt means an unreadable body.
    // Only the first five of ten entries are kept, and elements after the list are ignored. A
    // single entry that is not a string (the 2) refuses the whole reply, as does a byte that is
    // not UTF-8.
    const Case cases[] = {
        {R"(["q",["a","b"]])", std::vector<std::string>{"a", "b"}},
        {R"(["q",[]])", std::vector<std::string>{}},
        {R"(["q",["1","2","3","4","5","6","7","8","9","10"],[],{}])",
         std::vector<std::string>{"1", "2", "3", "4", "5"}},
        {R"({"q":["a"]})", std::nullopt},
        {R"(["q"])", std::nullopt},
        {R"(["q","a"])", std::nullopt},
        {R"(["q",["a",2]])", std::nullopt},
        {R"(["q",["a")", std::nullopt},
        {"", std::nullopt},
        {"[\"q\",[\"\xff\"]]", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Suggestions::parse(c.body), c.expected) << c.body;
}

TEST(Suggestions, StaleRepliesLandNowhere)
{
    // A reply that comes back after Return started an answer.
    SearchState s;
    SuggestionSchedule schedule;
    type(s, schedule, "paris", 0);
    const auto sent = schedule.due(Seconds(1));
    ASSERT_TRUE(sent);
    // The request is already out and cannot be called back, so its reply has to be refused when it
    // arrives.
    schedule.cancel();
    QueryPipeline::ask(s, "paris");
    EXPECT_FALSE(schedule.accept(s, sent->generation, R"(["paris",["paris france"]])"));
    EXPECT_TRUE(s.suggestions.empty());

    // A reply overtaken by more typing.
    SearchState t;
    SuggestionSchedule other;
    type(t, other, "pa", 0);
    const auto first = other.due(Seconds(1));
    // Typing on gives a newer generation, so the reply for "pa" no longer matches.
    type(t, other, "par", 1.1);
    EXPECT_FALSE(other.accept(t, first->generation, R"(["pa",["pasta"]])"));

    // A bad body keeps what shows.
    SearchState u;
    u.suggestions = {"keep"};
    SuggestionSchedule third;
    // Two characters keep the old list on show while the request runs; a single one would clear
    // it.
    type(u, third, "ke", 0);
    const auto fetch = third.due(Seconds(1));
    EXPECT_FALSE(third.accept(u, fetch->generation, "not json"));
    EXPECT_EQ(u.suggestions, std::vector<std::string>{"keep"});
}

TEST(Suggestions, NoFetchWhileAnAnswerShows)
{
    SearchState s;
    s.query = "2+2";
    s.answeredQuery = "2+2";
    s.answerState = {AnswerPhase::done, {}};
    s.suggestions = {"x"};
    SuggestionSchedule schedule;
    // Back to the answered text: the answer stays, and no suggestions show under it.
    s.query = "2+2 ";
    // The trailing blank set above makes this a real change; otherwise type would return early and
    // the list would stay.
    EXPECT_FALSE(type(s, schedule, "2+2", 0));
    EXPECT_EQ(s.answerState.phase, AnswerPhase::done);
    EXPECT_TRUE(s.suggestions.empty());
}

TEST(TranslationBox, EditsAreTranslatedAfterAPause)
{
    SearchState s;
    s.answerKind = AnswerKind::translation;
    s.trInput = "hello";
    s.trOutput = "hola";
    TranslationBox box;

    EXPECT_FALSE(box.edit(s, "hello", Seconds(0))) << "the same text schedules nothing";
    box.edit(s, "hello w", Seconds(0));
    // This edit replaces the one at 0 and starts the pause again: 0.1 + 0.3 gives 0.4, so nothing
    // is due at 0.39. The text is trimmed before it is sent.
    const auto request = box.edit(s, " hello world ", Seconds(0.1));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->text, "hello world");
    EXPECT_EQ(request->source, "en");
    EXPECT_EQ(request->target, "es");
    // Busy is set as soon as the edit is scheduled, before due hands out the request.
    EXPECT_TRUE(s.trBusy);
    EXPECT_FALSE(box.due(Seconds(0.39)));
    const auto sent = box.due(Seconds(0.4));
    ASSERT_TRUE(sent);
    EXPECT_TRUE(box.result(s, sent->generation, std::string("hola mundo")));
    EXPECT_EQ(s.trOutput, "hola mundo");
    EXPECT_FALSE(s.trBusy);
    EXPECT_FALSE(box.result(s, sent->generation, std::string("again"))) << "one result per request";

    // A translation that gives nothing keeps the output and stops the spinner.
    const auto second = box.edit(s, "bye", Seconds(1));
    box.due(Seconds(2));
    // The result is taken although it holds no text, because it still ends the current request.
    EXPECT_TRUE(box.result(s, second->generation, std::nullopt));
    EXPECT_EQ(s.trOutput, "hola mundo");
    EXPECT_FALSE(s.trBusy);
}

TEST(TranslationBox, ErasingOrLeavingTheTranslationSendsNothing)
{
    SearchState s;
    s.answerKind = AnswerKind::translation;
    s.trInput = "hello";
    s.trOutput = "hola";
    TranslationBox box;
    const auto pending = box.edit(s, "hello!", Seconds(0));
    // Nothing is left after trimming, so the pending request is dropped and the output cleared; a
    // reply to the dropped request is refused below.
    EXPECT_FALSE(box.edit(s, "  ", Seconds(0.1)));
    EXPECT_EQ(s.trOutput, "");
    EXPECT_FALSE(s.trBusy) << "nothing runs any more, so nothing spins";
    EXPECT_FALSE(box.due(Seconds(5)));
    EXPECT_FALSE(box.result(s, pending->generation, std::string("late")));
    EXPECT_EQ(s.trOutput, "");

    SearchState other;
    other.answerKind = AnswerKind::dictionary;
    // The typed text is kept, but no request follows because the answer is not a translation.
    EXPECT_FALSE(box.edit(other, "hello", Seconds(0)));
    EXPECT_EQ(other.trInput, "hello");
}

TEST(TranslationBox, SwapExchangesLanguagesAndTextsWithoutARequest)
{
    SearchState s;
    s.answerKind = AnswerKind::translation;
    s.trSource = "en";
    s.trTarget = "fr";
    s.trInput = "cat";
    s.trOutput = "chat";
    TranslationBox box;
    const auto inFlight = box.edit(s, "cats", Seconds(0));
    // Hands the request out, so the swap happens while a reply is still to come.
    box.due(Seconds(1));

    box.swapLanguages(s);
    EXPECT_EQ(s.trSource, "fr");
    EXPECT_EQ(s.trTarget, "en");
    EXPECT_EQ(s.trInput, "chat");
    // The edit had already made "cats" the input, so that and not "cat" moves to the output.
    EXPECT_EQ(s.trOutput, "cats");
    EXPECT_FALSE(s.trBusy);
    EXPECT_FALSE(box.pending());
    // The English-to-French translation of "cats" would now sit in the English box.
    EXPECT_FALSE(box.result(s, inFlight->generation, std::string("chats")));
    EXPECT_EQ(s.trOutput, "cats");
}

TEST(SearchSizes, HeightTable)
{
    const WikiSummary withImage{"Paris", std::nullopt, "Paris.", "https://img/p.jpg", "https://w/Paris"};
    const auto done = AnswerState{AnswerPhase::done, {}};
    struct Case {
        const char* what;
        SearchState state;
        double height;
    };
    // Starts from a default state and lets the row set only what it needs, so a SearchState can be
    // built inside the table.
    auto make = [](auto edit) {
        SearchState s;
        edit(s);
        return s;
    };
    // Each suggestion adds 30 up to five rows: 210 for three, 270 for five and for seven. Answer
    // heights are limited at both ends: content of 100 gives 318 but 300 only 340, and content of
    // 10 gives the same 204 as nothing measured. Extras follow the kind shown, so a dictionary
    // answer ignores the image of a wiki summary left in the state.
    const Case cases[] = {
        {"field alone", {}, 112},
        {"three suggestions", make([](SearchState& s) { s.suggestions = {"a", "b", "c"}; }), 210},
        {"five suggestions", make([](SearchState& s) { s.suggestions = {"a", "b", "c", "d", "e"}; }), 270},
        {"seven suggestions count five", make([](SearchState& s) { s.suggestions.assign(7, "x"); }), 270},
        {"key prompt", make([](SearchState& s) { s.answerState = {AnswerPhase::needsKey, {}}; }), 272},
        {"web answer with sources, content 100", make([&](SearchState& s) {
             s.answerState = done;
             s.answerKind = AnswerKind::web;
             s.sources = {{"a", "https://a"}};
             s.answerContentHeight = 100;
         }),
         318},
        {"the same with content 300", make([&](SearchState& s) {
             s.answerState = done;
             s.answerKind = AnswerKind::web;
             s.sources = {{"a", "https://a"}};
             s.answerContentHeight = 300;
         }),
         340},
        {"encyclopedia with image and sources, content 50", make([&](SearchState& s) {
             s.answerState = done;
             s.answerKind = AnswerKind::wikipedia;
             s.wiki = withImage;
             s.sources = {{"wikipedia.org", "https://w/Paris"}};
             s.answerContentHeight = 50;
         }),
         322},
        {"dictionary without sources, content 10, page image not counted", make([&](SearchState& s) {
             s.answerState = done;
             s.answerKind = AnswerKind::dictionary;
             s.dictionary = DictEntry{"x", std::nullopt, std::nullopt, {}};
             s.wiki = withImage;
             s.answerContentHeight = 10;
         }),
         204},
        {"translation, content 10", make([&](SearchState& s) {
             s.answerState = done;
             s.answerKind = AnswerKind::translation;
             s.answerContentHeight = 10;
         }),
         224},
        {"loading with nothing measured", make([](SearchState& s) { s.answerState = {AnswerPhase::loading, {}}; }),
         204},
        {"failed calculator answer keeps its box", make([](SearchState& s) {
             s.answerState = AnswerState::failed("x");
             s.conversion = Conversion{"a", "b", std::nullopt};
         }),
         224},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchSizes::searchHeight(c.state), c.height) << c.what;
}

TEST(SearchSizes, ContentReportsCountAboveHalfAPoint)
{
    SearchState s;
    s.answerContentHeight = 100;
    EXPECT_FALSE(SearchSizes::reportContentHeight(s, 100.4));
    // Exactly half a point is not above the limit. Neither refused report is stored, so the next
    // one is still measured against 100, and 100.6 counts.
    EXPECT_FALSE(SearchSizes::reportContentHeight(s, 99.5));
    EXPECT_EQ(s.answerContentHeight, 100);
    EXPECT_TRUE(SearchSizes::reportContentHeight(s, 100.6));
    EXPECT_EQ(s.answerContentHeight, 100.6);
    // A NaN must be refused: once stored, its difference from a later height would also be NaN and
    // never compare as above the limit.
    EXPECT_FALSE(SearchSizes::reportContentHeight(s, std::nan("")));
}
