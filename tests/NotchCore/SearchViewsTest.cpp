/*
 * Checks the decisions behind the search field, its answer card and the floating panel as plain
 * values, without opening a window. Several tests run a table of cases through free functions and
 * compare texts, symbols, enums or positions. The answer card tests first fill a SearchState,
 * because the card's title, body and picture are all worked out from that one struct. No state is
 * shared between tests, so they can run in any order. The table loops stream a label or an input
 * into the failure message, since the assertion alone would not tell which row failed.
 */
#include "NotchCore/SearchViews.h"

#include "AnswerPrinters.h"
#include "SearchPrinters.h"

#include <gtest/gtest.h>

using namespace NotchCore;
using namespace NotchCore::NotchSearchView;

namespace NotchCore::NotchSearchView {
// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the namespace
// of BandMeasures. Moved elsewhere it would be passed over silently, and a failing case would
// print the struct in a far less readable form.
inline void PrintTo(const BandMeasures& b, std::ostream* out)
{
    *out << "{gap " << b.gap << ", side " << b.side << ", height " << b.height << "}";
}
} // namespace NotchCore::NotchSearchView

TEST(NotchSearchView, BandMeasures)
{
    struct Case {
        const char* what;
        bool pill;
        double openWidth;
        Size base;
        BandMeasures expected;
    };
    // In notch mode the gap is the cut-out's width and each side gets half of what is left after a
    // further 68: (640 - 200 - 68) / 2 = 186. At 268 that is exactly 0, and at 220 it would be
    // -24, so it is held at 0. The height is the cut-out's, but at least 40. In pill mode the gap
    // is 16 and the height 40 whatever the base size, and the sides share what is left after 40
    // more: (640 - 16 - 40) / 2 = 292.
    const Case cases[] = {
        {"notch", false, 640, {200, 32}, {200, 186, 40}},
        {"notch exactly cut-out + 68 wide squeezes the sides to 0", false, 268, {200, 32}, {200, 0, 40}},
        {"narrower still never goes negative", false, 220, {200, 32}, {200, 0, 40}},
        {"a tall cut-out sets the band's height", false, 640, {200, 44}, {200, 186, 44}},
        {"pill ignores the cut-out", true, 640, {200, 44}, {16, 292, 40}},
        {"narrow pill", true, 40, {200, 44}, {16, 0, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(band(c.pill, c.openWidth, c.base), c.expected) << c.what;
}

TEST(NotchSearchView, FieldTexts)
{
    // With both flags set the listening text wins over the other two, so the first argument is
    // decided before the second.
    EXPECT_EQ(placeholder(true, true), "Listening…");
    EXPECT_EQ(placeholder(false, true), "Ask anything");
    EXPECT_EQ(placeholder(false, false), "Search Google or type a URL");
    EXPECT_EQ(fieldSymbol(true), "sparkle.magnifyingglass");
    EXPECT_EQ(fieldSymbol(false), "magnifyingglass");

    struct Case {
        AnswerPhase phase;
        bool queryEmpty;
        bool listening;
        Status expected;
    };
    const Status progress{Status::Kind::progress, {}};
    const Status ask{Status::Kind::hint, "↩ Ask"};
    const Status google{Status::Kind::hint, "Ctrl↩ Google"};
    // Loading and streaming show progress even with an empty query and while listening, so the
    // phase is tested first. After that an empty query or active listening blanks the status, and
    // only then does the phase pick the hint: idle offers to ask, while done, failed and needsKey
    // offer Google.
    const Case cases[] = {
        {AnswerPhase::loading, false, false, progress}, {AnswerPhase::streaming, true, true, progress},
        {AnswerPhase::idle, false, false, ask},         {AnswerPhase::done, false, false, google},
        {AnswerPhase::failed, false, false, google},    {AnswerPhase::needsKey, false, false, google},
        {AnswerPhase::idle, false, true, {}},           {AnswerPhase::done, true, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status(c.phase, c.queryEmpty, c.listening), c.expected) << toString(c.phase);

    // The inner parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the commas in the initializer would split into extra macro arguments.
    EXPECT_EQ(voiceButton(true), (VoiceButton{"waveform", "Stop listening", true}));
    EXPECT_EQ(voiceButton(false), (VoiceButton{"mic.fill", "Ask by voice", false}));
}

TEST(NotchSearchView, WhatShowsBelowAndTheKeys)
{
    // The second flag counts only while the phase is idle. With done and true the answer card
    // still wins, so suggestions never cover an answer, and needsKey uses the card too because the
    // key prompt is one of its bodies.
    EXPECT_EQ(below(AnswerPhase::idle, false), Below::nothing);
    EXPECT_EQ(below(AnswerPhase::idle, true), Below::suggestions);
    EXPECT_EQ(below(AnswerPhase::needsKey, false), Below::answerCard);
    EXPECT_EQ(below(AnswerPhase::done, true), Below::answerCard);

    // The flag changes the meaning of the return key alone among the keys tried with it: down
    // stays moveDown and an unknown key stays ignored when it is true.
    EXPECT_EQ(keyAction(Key::returnKey, false), KeyAction::submit);
    EXPECT_EQ(keyAction(Key::returnKey, true), KeyAction::openInBrowser);
    EXPECT_EQ(keyAction(Key::down, true), KeyAction::moveDown);
    EXPECT_EQ(keyAction(Key::up, false), KeyAction::moveUp);
    EXPECT_EQ(keyAction(Key::escape, false), KeyAction::dismiss);
    EXPECT_EQ(keyAction(Key::other, true), KeyAction::ignore);
}

TEST(AnswerCard, HeaderTable)
{
    struct Case {
        AnswerKind kind;
        AnswerPhase phase;
        bool grounded;
        bool gemini;
        bool tavily;
        std::string_view symbol;
        std::string_view title;
        bool addKey;
    };
    // The symbol depends on the kind alone, the title on more. An ungrounded AI answer is marked
    // as not from live search once text is streaming or done, but not while loading, when it is
    // too early to tell. A web answer keeps the plain title even when ungrounded. For Wikipedia
    // either key is enough to switch the title to say the AI couldn't answer and to drop the
    // add-key offer, which appears only when both keys are absent.
    const Case cases[] = {
        {AnswerKind::ai, AnswerPhase::loading, false, true, false, "sparkles", "AI Overview", false},
        {AnswerKind::ai, AnswerPhase::done, true, true, false, "sparkles", "AI Overview", false},
        {AnswerKind::ai, AnswerPhase::done, false, true, false, "sparkles", "AI answer · not from live search", false},
        {AnswerKind::ai, AnswerPhase::streaming, false, true, false, "sparkles", "AI answer · not from live search",
         false},
        {AnswerKind::web, AnswerPhase::done, false, false, true, "sparkles", "AI Overview", false},
        {AnswerKind::wikipedia, AnswerPhase::done, true, false, false, "book.pages", "From Wikipedia", true},
        {AnswerKind::wikipedia, AnswerPhase::done, true, true, false, "book.pages",
         "From Wikipedia · the AI couldn't answer", false},
        {AnswerKind::wikipedia, AnswerPhase::done, true, false, true, "book.pages",
         "From Wikipedia · the AI couldn't answer", false},
        {AnswerKind::dictionary, AnswerPhase::done, true, false, false, "character.book.closed.fill", "Dictionary",
         false},
        {AnswerKind::calc, AnswerPhase::done, true, false, false, "plus.forwardslash.minus", "Calculator", false},
        {AnswerKind::conversion, AnswerPhase::failed, true, false, false, "arrow.left.arrow.right", "Convert", false},
        {AnswerKind::translation, AnswerPhase::done, true, false, false, "character.bubble", "Translate", false},
    };
    for (const Case& c : cases) {
        // A fresh state for each row keeps a flag set by one case from leaking into the next.
        SearchState s;
        s.answerKind = c.kind;
        s.answerState = {c.phase, {}};
        s.answerGrounded = c.grounded;
        s.hasGeminiKey = c.gemini;
        s.hasTavilyKey = c.tavily;
        EXPECT_EQ(AnswerCard::headerSymbol(c.kind), c.symbol) << toString(c.kind);
        EXPECT_EQ(AnswerCard::headerTitle(s), c.title) << toString(c.kind) << " " << toString(c.phase);
        EXPECT_EQ(AnswerCard::showsAddKey(s), c.addKey) << toString(c.kind);
    }
}

TEST(AnswerCard, BodyFollowsStateThenKind)
{
    using AnswerCard::Body;
    // Builds a state holding just what the case names. Conversion and dictionary are set
    // independently of the kind, so a case can hold several results at once and show which one
    // takes precedence.
    auto bodyOf = [](AnswerPhase phase, AnswerKind kind, bool conversion, bool dictionary) {
        SearchState s;
        s.answerState = {phase, {}};
        s.answerKind = kind;
        if (conversion)
            s.conversion = Conversion{"a", "b", std::nullopt};
        if (dictionary)
            s.dictionary = DictEntry{"w", std::nullopt, std::nullopt, {}};
        return AnswerCard::body(s);
    };
    // The phases needsKey, loading and failed decide the body before any result is looked at: the
    // failed case holds a conversion and still gives the failed body.
    EXPECT_EQ(bodyOf(AnswerPhase::needsKey, AnswerKind::wikipedia, false, false), Body::keyPrompt);
    EXPECT_EQ(bodyOf(AnswerPhase::loading, AnswerKind::ai, false, false), Body::loading);
    EXPECT_EQ(bodyOf(AnswerPhase::failed, AnswerKind::calc, true, false), Body::failed);
    // For the remaining phases the order is translation by kind, then a present conversion, then a
    // present dictionary entry, then plain answer text. This case holds both results and still
    // gives translation; the next one differs only in kind and falls through to the conversion.
    EXPECT_EQ(bodyOf(AnswerPhase::done, AnswerKind::translation, true, true), Body::translation);
    EXPECT_EQ(bodyOf(AnswerPhase::done, AnswerKind::calc, true, true), Body::conversion);
    EXPECT_EQ(bodyOf(AnswerPhase::done, AnswerKind::dictionary, false, true), Body::dictionary);
    EXPECT_EQ(bodyOf(AnswerPhase::streaming, AnswerKind::ai, false, false), Body::answerText);
    EXPECT_EQ(bodyOf(AnswerPhase::idle, AnswerKind::web, false, false), Body::answerText);
}

TEST(AnswerCard, PictureRule)
{
    // The summary carries both a picture address and a page address, and the two must not be mixed
    // up: the first is displayed, the second is opened on a click.
    const WikiSummary paris{"Paris", std::nullopt, "Paris.", "https://img.example/paris.jpg",
                            "https://en.wikipedia.org/wiki/Paris"};
    SearchState web;
    web.answerKind = AnswerKind::web;
    web.webImage = "https://img.example/web.png";
    web.wiki = paris;
    // The web answer has a wiki summary as well, yet its own image is used, with an empty caption,
    // and a click opens the image itself.
    EXPECT_EQ(AnswerCard::picture(web), (AnswerCard::Picture{"https://img.example/web.png", ""}));
    EXPECT_EQ(AnswerCard::pictureTarget(web), "https://img.example/web.png");

    SearchState wiki;
    wiki.answerKind = AnswerKind::wikipedia;
    wiki.wiki = paris;
    EXPECT_EQ(AnswerCard::picture(wiki), (AnswerCard::Picture{"https://img.example/paris.jpg", "Paris"}));
    EXPECT_EQ(AnswerCard::pictureTarget(wiki), "https://en.wikipedia.org/wiki/Paris");
    // The target is worked out from the current state at the time of the click, not remembered
    // from when the picture was drawn, so a summary that has gone by then gives no target.
    wiki.wiki.reset();
    EXPECT_EQ(AnswerCard::picture(wiki), std::nullopt);
    EXPECT_EQ(AnswerCard::pictureTarget(wiki), std::nullopt) << "the page went away before the click";

    // The plus sign turns each captureless lambda into a plain function pointer. Every lambda has
    // its own type, so without it the braced list would have no common element type to loop over.
    for (auto edit : {+[](SearchState& s) {
                          s.conversion = Conversion{"a", "b", std::nullopt};
                      },
                      +[](SearchState& s) {
                          s.dictionary = DictEntry{"w", std::nullopt, std::nullopt, {}};
                      },
                      +[](SearchState& s) { s.answerKind = AnswerKind::translation; }}) {
        // Each edit starts from a copy of the web state, which does have a picture, so the missing
        // picture can only come from that single edit.
        SearchState s = web;
        edit(s);
        EXPECT_EQ(AnswerCard::picture(s), std::nullopt);
    }

    // Only web addresses reach the browser.
    SearchState hostile = web;
    // The address is checked in both places, when the picture is chosen and when its click target
    // is looked up.
    hostile.webImage = "file:///etc/passwd";
    EXPECT_EQ(AnswerCard::picture(hostile), std::nullopt);
    EXPECT_EQ(AnswerCard::pictureTarget(hostile), std::nullopt);
    // The first address is refused although it has no file path, because its scheme is not a web
    // one. The second has a web scheme and is still refused because of the space in it.
    EXPECT_FALSE(AnswerCard::isOpenable("javascript:alert(1)"));
    EXPECT_TRUE(AnswerCard::isOpenable("https://example.com/a b") == false);
}

TEST(AnswerCard, SixChipsAtMost)
{
    // Seven sources are one more than the limit. The titles 0 and 5 at the ends show that the
    // first six are kept in order and the last is dropped.
    std::vector<AnswerSource> sources;
    for (int i = 0; i < 7; ++i)
        sources.push_back({std::to_string(i), "https://s" + std::to_string(i)});
    const auto chips = AnswerCard::chips(sources);
    // This has to be an ASSERT: front and back on an empty list are undefined behaviour, so the
    // test must stop here if the size is wrong.
    ASSERT_EQ(chips.size(), 6u);
    EXPECT_EQ(chips.front().title, "0");
    EXPECT_EQ(chips.back().title, "5");
    EXPECT_TRUE(AnswerCard::chips({}).empty());
}

TEST(AnswerDetails, Texts)
{
    EXPECT_EQ(AnswerDetails::pronounceSymbol(true), "speaker.wave.2.fill");
    EXPECT_EQ(AnswerDetails::pronounceSymbol(false), "speaker.wave.2");
    EXPECT_EQ(AnswerDetails::quotedExample("a dog barked"), "\u201Ca dog barked\u201D");
    EXPECT_EQ(AnswerDetails::conversionInput("5 km"), "5 km =");
    // An empty translation becomes a single space, so the result is never an empty string; other
    // text passes through unchanged.
    EXPECT_EQ(AnswerDetails::targetText(""), " ");
    EXPECT_EQ(AnswerDetails::targetText("hola"), "hola");
    EXPECT_FALSE(AnswerDetails::canSaveKey(""));
    EXPECT_TRUE(AnswerDetails::canSaveKey(" "));
    EXPECT_EQ(AnswerDetails::keyPlaceholder(), "Tavily API key (tvly-…)");
    EXPECT_EQ(AnswerDetails::keyPromptMessage(),
              "Real answers need a free Tavily API key (app.tavily.com — 1,000 searches a month, no card). Paste it "
              "here once; it's saved privately on this computer. Ctrl↩ searches Google instead.");
}

TEST(AnswerDetails, LanguageNames)
{
    struct Case {
        const char* code;
        const char* name;
    };
    // A region suffix does not change the name, so zh-CN and zh-TW both give Chinese. A code
    // without a known name is returned in capitals, which also covers text that is no code at all,
    // and an empty code stays empty.
    const Case cases[] = {
        {"es", "Spanish"},    {"en", "English"}, {"de", "German"}, {"ja", "Japanese"}, {"zh-CN", "Chinese"},
        {"zh-TW", "Chinese"}, {"xx", "XX"},      {"qq", "QQ"},     {"", ""},           {"not a code", "NOT A CODE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerDetails::languageName(c.code), c.name) << c.code;
}

TEST(AnswerDetails, GlowFollowsLevelAndTime)
{
    using AnswerDetails::Glow;
    // The angle turns 90 degrees a second and wraps at 360. The level moves the blur from 6 to 14
    // and the last value from 0.35 to 0.95.
    EXPECT_EQ(AnswerDetails::glow(0, 0), (Glow{0, 6, 0.35}));
    EXPECT_EQ(AnswerDetails::glow(1, 1), (Glow{90, 14, 0.95}));
    // 4003 seconds make 360270 degrees, which is 1000 full turns and 270 over.
    EXPECT_EQ(AnswerDetails::glow(0.5, 4003).startAngle, 270);
    EXPECT_EQ(AnswerDetails::glow(2, 2).blurRadius, 14) << "levels above 1 are held at 1";
    // A negative level is held at 0. A negative time wraps upwards instead of giving a negative
    // angle: -90 becomes 270.
    EXPECT_EQ(AnswerDetails::glow(-1, -1), (Glow{270, 6, 0.35}));
    // NaN has to be replaced by 0 explicitly, since it fails every ordered comparison and would
    // slip through a simple range check.
    EXPECT_EQ(AnswerDetails::glow(std::nan(""), std::nan("")), (Glow{0, 6, 0.35}));
}

TEST(FloatingPanel, CentredOnThePointersScreenBelowItsTop)
{
    using FloatingPanel::place;
    const Rect left{0, 0, 1920, 1080};
    const Rect right{1920, 0, 1280, 1000};
    const std::vector<Rect> screens{left, right};
    struct Case {
        const char* what;
        std::vector<Rect> screens;
        Point pointer;
        std::optional<Rect> fallback;
        std::optional<Point> expected;
    };
    // The panel is 640 wide, centred, and starts 28 percent down the screen: on the first (1920 -
    // 640) / 2 = 640 and 1080 * 0.28 = 302.4, on the second 1920 + (1280 - 640) / 2 = 2240 and
    // 1000 * 0.28 = 280. A screen does not include its right edge, so x = 1920 belongs to the
    // second one. The fallback is used when no screen holds the pointer, and without one there is
    // no position.
    const Case cases[] = {
        {"first screen", screens, {100, 100}, left, Point{640, 302.4}},
        {"second screen", screens, {2000, 10}, left, Point{2240, 280}},
        {"the right edge belongs to the next screen", screens, {1920, 500}, left, Point{2240, 280}},
        {"off every screen: the main one", screens, {-5, -5}, left, Point{640, 302.4}},
        {"no screen at all", {}, {0, 0}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto at = place(c.screens, c.pointer, c.fallback);
        // Stops on a mismatch, so the expected point below is never read when it is absent.
        ASSERT_EQ(at.has_value(), c.expected.has_value()) << c.what;
        if (at) {
            // Compares with a tolerance of a few rounding steps, because a product such as 1080 *
            // 0.28 need not equal the literal 302.4 bit for bit.
            EXPECT_DOUBLE_EQ(at->x, c.expected->x) << c.what;
            EXPECT_DOUBLE_EQ(at->y, c.expected->y) << c.what;
        }
    }
}
