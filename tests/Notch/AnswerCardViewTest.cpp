// The answer card and its detail views offscreen: every answer kind and state drawn (saved
// under shots/search), what each shows, the height each reports to the model, and what its
// buttons do.

#include "SearchFixture.h"

#include "Design/Design.h"
#include "Features/Search/AnswerCardModel.h"
#include "ItemTree.h"
#include "NotchCore/SearchState.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTest>

using namespace NotchCore;

namespace {

// The QML in load() repeats these two sizes as literals, so a change here has to be made there
// too.
constexpr int kWidth = 560;
constexpr int kHeight = 260;

// Each test builds a SearchState, hands it to fx.show(), lets the card settle or steps it part of
// the way, and then reads texts, pixels or the fixture's records of what was opened, closed,
// spoken or stored.
class AnswerCardView : public ::testing::Test {
protected:
    // The harness returns the root rectangle; card is then narrowed to the AnswerCard inside it,
    // so the lookups and text collection start at the card.
    void load()
    {
        card = view.load("Rectangle {\n color: \"black\"; width: 560; height: 260\n"
                         " AnswerCard { objectName: \"card\"; anchors.fill: parent; model: QuickSearch }\n}");
        ASSERT_NE(card, nullptr) << view.errors().toStdString();
        card = Testing::findItem(card, QStringLiteral("card"));
    }

    // Pending events are handled first so that bindings and newly started animations are in place,
    // and then the animations are moved on by 0.6 s.
    void settle()
    {
        QCoreApplication::processEvents();
        stepper.step(0.6);
    }

    // Every visible text of the card, editable and selectable ones (as plain text) too.
    QStringList texts() const
    {
        QStringList out;
        collect(card, out);
        return out;
    }
    // Walks the item tree depth first and drops a hidden or nearly transparent item with its whole
    // subtree. Checking each item's own opacity is therefore enough: a label at opacity 1 inside a
    // container at 0 is never reached.
    static void collect(QQuickItem* item, QStringList& out)
    {
        if (!item || !item->isVisible() || item->opacity() <= 0.01)
            return;
        if (QByteArray(item->metaObject()->className()).startsWith("NumericText")) {
            // A rolling number draws each character on its own; it reads as one text.
            out << item->property("text").toString();
            return;
        }
        if (item->inherits("QQuickTextEdit")) {
            QString text;
            // The text property of a text edit may hold rich text, while getText gives the plain
            // characters between two positions, here from 0 to the full length.
            QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                      Q_ARG(int, item->property("length").toInt()));
            if (!text.isEmpty())
                out << text;
        } else if ((item->inherits("QQuickText") || item->inherits("QQuickTextInput"))
                   && item->property("font").value<QFont>().family() != QLatin1String("Material Icons")) {
            // Items in the icon font are left out above, because their strings stand for glyphs
            // and would mix with the words the tests look for.
            const QString text = item->property("text").toString();
            if (!text.isEmpty())
                out << text;
        }
        for (QQuickItem* child : item->childItems())
            collect(child, out);
    }

    QQuickItem* item(const QString& name) const { return Testing::findItem(card, name); }

    // An item can be visible itself and yet sit in a faded parent, so the chain is followed up to
    // the root. A null item counts as not shown, which lets callers pass a failed lookup.
    static bool shown(QQuickItem* item)
    {
        for (QQuickItem* i = item; i; i = i->parentItem())
            if (!i->isVisible() || i->opacity() <= 0.01)
                return false;
        return item != nullptr;
    }

    // Goes through the accessibility interface, so it also proves that the item is exposed as a
    // button, and it needs no pointer position. It settles afterwards; a test that wants the
    // frames in between has to trigger the action itself.
    void press(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->role(), QAccessible::Button);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
    }

    // The query and the answered query are equal, as for an answer that belongs to the text in the
    // field. The answer itself is left to the caller to fill in.
    static SearchState answered(AnswerKind kind, AnswerPhase phase = AnswerPhase::done)
    {
        SearchState s;
        s.query = "question";
        s.answeredQuery = "question";
        s.answerKind = kind;
        s.answerState = {phase, {}};
        return s;
    }

    // The stepper comes before the view, so it exists when the view is built and outlives it.
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view{QSize(kWidth, kHeight), QStringLiteral("search")};
    Testing::SearchViews fx{view};
    QQuickItem* card = nullptr;
};

// The translation boxes' swap, with its spring and under Reduce Motion.
class AnswerCardMotion : public AnswerCardView, public ::testing::WithParamInterface<bool> { };

// Numbers from 1, so a test can name the last source it expects: sources(7) ends with "source 7".
std::vector<AnswerSource> sources(int n)
{
    std::vector<AnswerSource> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({"source " + std::to_string(i), "https://example.org/" + std::to_string(i)});
    return out;
}

TEST_F(AnswerCardView, EveryKindAndStateDrawsAndReportsItsHeight)
{
    load();
    // Texts in shows and hides are compared with whole entries of texts(), not parts of them: "·"
    // matches a separator drawn on its own and not the caption that contains one.
    struct Case {
        const char* name;
        SearchState state;
        QStringList shows;
        QStringList hides;
        bool picture;
        int chips;
    };
    std::vector<Case> cases;

    {
        SearchState s = answered(AnswerKind::calc);
        s.conversion = Conversion{"2+2", "4", std::nullopt};
        cases.push_back({"calc", s, {"Calculator", "Open in Google  Ctrl↩", "2+2 =", "4"}, {}, false, 0});
    }
    {
        SearchState s = answered(AnswerKind::conversion);
        s.conversion = Conversion{"100 USD", "92.10 EUR", std::string("1 USD = 0.921 EUR")};
        // An image left in the state from an earlier answer must not appear beside a conversion,
        // so this case expects no picture.
        s.webImage = "https://example.org/stale.png";
        cases.push_back({"currency", s, {"Convert", "100 USD =", "92.10 EUR", "1 USD = 0.921 EUR"}, {}, false, 0});
    }
    {
        SearchState s = answered(AnswerKind::dictionary);
        s.dictionary = DictEntry{"serendipity",
                                 std::string("/ˌsɛr.ənˈdɪp.ɪ.ti/"),
                                 std::nullopt,
                                 {{"noun", "The occurrence of events by chance in a happy way.",
                                   std::string("a fortunate stroke of serendipity")},
                                  {"adjective", "Found by chance.", std::nullopt}}};
        // A dictionary answer may carry an encyclopedia summary with an image, and the card still
        // shows no picture for it.
        s.wiki = WikiSummary{"Serendipity", std::nullopt, "x", std::string("https://example.org/w.png"),
                             "https://example.org/wiki/Serendipity"};
        cases.push_back({"dictionary",
                         s,
                         {"Dictionary", "serendipity", "/ˌsɛr.ənˈdɪp.ɪ.ti/", "noun",
                          "The occurrence of events by chance in a happy way.", "“a fortunate stroke of serendipity”",
                          "adjective", "Found by chance."},
                         {},
                         false,
                         0});
    }
    {
        SearchState s = answered(AnswerKind::dictionary);
        // With no phonetic, recording or example, the word and its meaning have to stand alone.
        s.dictionary = DictEntry{"cat", std::nullopt, std::nullopt, {{"noun", "A small feline.", std::nullopt}}};
        cases.push_back({"dictionary-plain", s, {"cat", "noun", "A small feline."}, {}, false, 0});
    }
    {
        SearchState s = answered(AnswerKind::wikipedia);
        s.answer = "Ada Lovelace was an English mathematician.";
        s.wiki = WikiSummary{"Ada Lovelace", std::nullopt, s.answer, std::string("https://127.0.0.1:1/ada.png"),
                             "https://en.wikipedia.org/wiki/Ada_Lovelace"};
        s.sources = {{"wikipedia.org", "https://en.wikipedia.org/wiki/Ada_Lovelace"}};
        cases.push_back({"wikipedia-no-key",
                         s,
                         {"From Wikipedia", "Add a key for real answers", "·",
                          "Ada Lovelace was an English mathematician.", "wikipedia.org"},
                         {"From Wikipedia · the AI couldn't answer"},
                         true,
                         1});
        // The earlier case holds a copy of s, so changing it here affects just the next one. With
        // a key present the caption says that the AI could not answer, in place of the offer to
        // add a key.
        s.hasGeminiKey = true;
        cases.push_back({"wikipedia-with-key",
                         s,
                         {"From Wikipedia · the AI couldn't answer"},
                         {"Add a key for real answers", "·"},
                         true,
                         1});
    }
    {
        SearchState s = answered(AnswerKind::web);
        s.hasTavilyKey = true;
        s.answer = "# Not a heading\n- not a list\nThe answer is **forty-two**, see [docs](https://example.org).";
        // Seven sources against a limit of six chips: "source 6" is drawn, "source 7" is not, and
        // the count below is 6.
        s.sources = sources(7);
        s.webImage = "https://127.0.0.1:1/web.png";
        cases.push_back({"web", s, {"AI Overview", "source 1", "source 6"}, {"source 7"}, true, 6});
    }
    {
        SearchState s = answered(AnswerKind::ai, AnswerPhase::loading);
        // While loading, the caption stays "AI Overview" even though the answer is not grounded;
        // the streaming case below has the same flag and gets the "not from live search" caption.
        s.answerGrounded = false;
        s.hasGeminiKey = true;
        cases.push_back({"ai-loading", s, {"AI Overview", "Searching…"}, {}, false, 0});
    }
    {
        SearchState s = answered(AnswerKind::ai, AnswerPhase::streaming);
        s.answerGrounded = false;
        s.hasGeminiKey = true;
        s.answer = "Tides follow the moon";
        // Chips are already expected while the text is still streaming, not just once the answer
        // is done.
        s.sources = sources(2);
        cases.push_back(
            {"ai-streaming", s, {"AI answer · not from live search", "Tides follow the moon"}, {}, false, 2});
    }
    {
        SearchState s = answered(AnswerKind::ai, AnswerPhase::failed);
        s.hasGeminiKey = true;
        s.answerState = AnswerState::failed("The AI service refused the key. Check it in Settings, or press ↩ to "
                                            "search the web.");
        cases.push_back(
            {"failed",
             s,
             {"AI Overview", "The AI service refused the key. Check it in Settings, or press ↩ to search the web."},
             {},
             false,
             0});
    }
    {
        // The phase alone brings up the key prompt; the state holds no answer text or sources.
        SearchState s = answered(AnswerKind::wikipedia, AnswerPhase::needsKey);
        cases.push_back({"key-prompt", s, {"From Wikipedia", "Save & ask"}, {}, false, 0});
    }
    {
        SearchState s = answered(AnswerKind::translation);
        s.trInput = "good morning";
        s.trOutput = "buenos días";
        s.trBusy = true;
        s.webImage = "https://example.org/stale.png";
        cases.push_back(
            {"translation", s, {"Translate", "English", "Spanish", "good morning", "buenos días"}, {}, false, 0});
        // Reuses the state with nothing to show as output. A target code without a known language
        // name is shown as the code in capitals, so "xx" reads "XX".
        s.trOutput.clear();
        s.trBusy = false;
        s.trTarget = "xx";
        cases.push_back({"translation-empty", s, {"XX"}, {}, false, 0});
    }

    // The shot path ends in .png; swapping the ending puts the list of heights beside the
    // pictures.
    QFile heights(view.shotPath(QStringLiteral("heights")).replace(QStringLiteral(".png"), QStringLiteral(".txt")));
    ASSERT_TRUE(heights.open(QIODevice::WriteOnly | QIODevice::Text));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is settled before the grab and the reading of texts, so both describe the same
        // finished frame and not one half way from the case before.
        fx.show(c.state);
        settle();
        const QImage shot = view.grab(QString::fromLatin1(c.name));
        const QStringList shown = texts();
        for (const QString& text : c.shows)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join('|').toStdString();
        for (const QString& text : c.hides)
            EXPECT_FALSE(shown.contains(text)) << text.toStdString();
        // The local list named shown hides the member function, hence the this->.
        EXPECT_EQ(this->shown(item(QStringLiteral("answerPicture"))), c.picture);
        QList<QQuickItem*> chips;
        Testing::collectItems(card, QStringLiteral("sourceChip"), chips);
        // The chips are counted as items in the tree, so a source beyond the limit must have no
        // item at all. With no sources, the row around them has to be hidden as well.
        EXPECT_EQ(chips.size(), c.chips);
        EXPECT_EQ(this->shown(item(QStringLiteral("sourceChips"))), c.chips > 0);
        // The card is drawn: its fill covers the corners' inside, and something is lit in the body.
        // The card's translucent white over the black notch.
        const int grey = qRound(255 * DS::N::card.a);
        // White at alpha a over black gives 255 × a in each channel; an alpha of 0.1 would give
        // 26. The point lies close to the left edge at half the height, away from the rounded
        // corners and the text.
        EXPECT_TRUE(Testing::near(Testing::ViewHarness::pixel(shot, {8, 130}), QColor(grey, grey, grey), 4));
        // The height comes from the model's state, not from the item, so this proves that the card
        // passed it on. Any value of 10 or less would mean a body that was never laid out.
        const double reported = fx.search.state().answerContentHeight;
        EXPECT_GT(reported, 10.0);
        heights.write(QStringLiteral("%1 %2\n").arg(QString::fromLatin1(c.name)).arg(reported).toUtf8());
        std::cout << c.name << ": content height " << reported << " pt\n";
    }
}

TEST_F(AnswerCardView, StrongTextIsHighlightedAndMarkdownBlocksStayLiteral)
{
    load();
    SearchState s = answered(AnswerKind::web);
    s.hasTavilyKey = true;
    // One string holds the three things to tell apart: block marks that stay as typed, a strong
    // span that is styled, and HTML that must appear as characters.
    s.answer = "# Title\n- item\nplain **STRONG WORDS HERE** <b>not bold</b>";
    fx.show(s);
    settle();
    QQuickItem* text = item(QStringLiteral("answerText"));
    ASSERT_NE(text, nullptr);
    const QString plain = text->property("text").toString();
    // Outside text is escaped into the rich text, never read as markup.
    EXPECT_TRUE(plain.contains(QStringLiteral("&lt;b&gt;not bold&lt;/b&gt;"))) << plain.toStdString();
    const QImage shot = view.grab(QStringLiteral("strong"));
    const QAccessibleInterface* a = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(a, nullptr);
    // The accessible name is the text as it is read out: the asterisks are gone and the escaped
    // tags are back to plain characters.
    const QString read = a->text(QAccessible::Name);
    for (const char* piece : {"# Title", "- item", "plain STRONG WORDS HERE <b>not bold</b>"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(piece))) << read.toStdString();
    // Counts pixels within 40 of the highlight colour inside the text's area; more than 20 shows
    // that the strong words are really marked and not just stripped of their asterisks.
    EXPECT_GT(Testing::ViewHarness::count(shot, Testing::ViewHarness::area(text), DS::N::highlight.color(), 40), 20);
}

TEST_F(AnswerCardView, HeaderButtonsPictureAndChipsAct)
{
    load();
    SearchState s = answered(AnswerKind::wikipedia);
    s.answer = "Ada Lovelace was an English mathematician.";
    s.wiki = WikiSummary{"Ada Lovelace", std::nullopt, s.answer, std::string("https://127.0.0.1:1/ada.png"),
                         "https://en.wikipedia.org/wiki/Ada_Lovelace"};
    // The second source has a file URL, so one chip leads to a web page and the other does not.
    s.sources = {{"wikipedia.org", "https://en.wikipedia.org/wiki/Ada_Lovelace"}, {"bad", "file:///etc/passwd"}};
    fx.show(s);
    settle();

    // The picture: the encyclopedia's, titled, opening the page.
    AnswerCardModel* model = card->property("card").value<AnswerCardModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->pictureToolTip(), QStringLiteral("Ada Lovelace"));
    // The model is called directly, so the result doesn't depend on the picture having loaded.
    model->openPicture();
    ASSERT_EQ(fx.opened.size(), 1);
    EXPECT_EQ(fx.opened.last(), QUrl(QStringLiteral("https://en.wikipedia.org/wiki/Ada_Lovelace")));
    EXPECT_EQ(fx.closes, 1);

    // A chip opens its source; one that is not a web page is never opened, yet closes.
    QList<QQuickItem*> chips;
    Testing::collectItems(card, QStringLiteral("sourceChip"), chips);
    ASSERT_EQ(chips.size(), 2);
    // The refused chip goes first: opened stays at 1 while closes rises to 2, which shows that the
    // two counts are independent.
    press(chips[1]);
    EXPECT_EQ(fx.opened.size(), 1);
    EXPECT_EQ(fx.closes, 2);
    press(chips[0]);
    EXPECT_EQ(fx.opened.size(), 2);

    // "Open in Google" opens the answered query's search.
    press(item(QStringLiteral("openInBrowser")));
    ASSERT_EQ(fx.opened.size(), 3);
    EXPECT_TRUE(fx.opened.last().toString().contains(QStringLiteral("question")))
        << fx.opened.last().toString().toStdString();
    // Four closes against three opens: the picture, the refused chip, the good chip and the search
    // button.
    EXPECT_EQ(fx.closes, 4);

    // "Add a key for real answers" turns the body into the key prompt and the height follows.
    const double before = fx.hostHeight();
    // The old height is read before the press, because press() settles and the new one may already
    // have been reported by then.
    press(item(QStringLiteral("addKeyButton")));
    EXPECT_EQ(fx.search.answerState(), QStringLiteral("needsKey"));
    EXPECT_TRUE(texts().contains(QStringLiteral("Save & ask")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fx.hostHeight() != before; }, 5000));

    // A web answer's picture: no tooltip, the click opens the picture itself.
    SearchState w = answered(AnswerKind::web);
    w.hasTavilyKey = true;
    w.answer = "x";
    w.webImage = "https://example.org/p.png";
    // The encyclopedia summary is kept on purpose: a web answer has to ignore its title and page
    // and use its own image.
    w.wiki = s.wiki;
    fx.show(w);
    settle();
    EXPECT_EQ(model->pictureToolTip(), QString());
    model->openPicture();
    EXPECT_EQ(fx.opened.last(), QUrl(QStringLiteral("https://example.org/p.png")));

    // Without a destination for the answered query, the search stays open.
    w.answeredQuery = "   ";
    fx.show(w);
    settle();
    const int closes = fx.closes;
    press(item(QStringLiteral("openInBrowser")));
    EXPECT_EQ(fx.closes, closes);
}

TEST_F(AnswerCardView, DetailViewsSpeakCopyAndSaveTheKey)
{
    load();
    SearchState d = answered(AnswerKind::dictionary);
    d.dictionary = DictEntry{"cat",
                             std::nullopt,
                             std::string("https://example.org/cat-us.mp3"),
                             {{"noun", "A small feline.", std::nullopt}}};
    fx.show(d);
    settle();
    QQuickItem* pronounce = item(QStringLiteral("pronounce"));
    EXPECT_EQ(pronounce->property("symbol").toString(), QStringLiteral("speaker.wave.2"));
    // The recording fake plays nothing and stays in the playing state until end() is called, so
    // the filled symbol can be checked in between.
    press(pronounce);
    ASSERT_EQ(fx.recordings.played.size(), 1);
    EXPECT_EQ(fx.recordings.played[0], QUrl(QStringLiteral("https://example.org/cat-us.mp3")));
    EXPECT_EQ(pronounce->property("symbol").toString(), QStringLiteral("speaker.wave.2.fill"));
    fx.recordings.end();
    EXPECT_EQ(pronounce->property("symbol").toString(), QStringLiteral("speaker.wave.2"));

    SearchState t = answered(AnswerKind::translation);
    t.trInput = "good morning";
    t.trOutput = "buenos días";
    fx.show(t);
    settle();
    press(item(QStringLiteral("hearTranslation")));
    ASSERT_EQ(fx.speech.spoken.size(), 1);
    EXPECT_EQ(fx.speech.spoken[0].text, QStringLiteral("buenos días"));
    // The state leaves the target language at its default, which is Spanish, and the output has to
    // be spoken in that language.
    EXPECT_EQ(fx.speech.spoken[0].language, QStringLiteral("es"));
    press(item(QStringLiteral("copyTranslation")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("buenos días"));
    // The empty output keeps its line's height.
    const double filled = item(QStringLiteral("translationOutput"))->height();
    t.trOutput.clear();
    fx.show(t);
    settle();
    EXPECT_EQ(item(QStringLiteral("translationOutput"))->height(), filled);
    // Copying an empty output replaces the clipboard's earlier text with an empty one.
    press(item(QStringLiteral("copyTranslation")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

    SearchState k = answered(AnswerKind::wikipedia, AnswerPhase::needsKey);
    fx.show(k);
    settle();
    QQuickItem* save = item(QStringLiteral("saveKey"));
    QQuickItem* field = item(QStringLiteral("keyField"));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(save->isEnabled());
    // A single space is enough to enable the button, so it tests for an empty field and not for a
    // blank one. Trimming happens on saving, as the stored key below shows.
    field->setProperty("text", QStringLiteral(" "));
    EXPECT_TRUE(save->isEnabled());
    field->setProperty("text", QStringLiteral("  tvly-abc  "));
    // Emitting the field's own signal stands for pressing Return, so the key is saved here without
    // the button.
    QMetaObject::invokeMethod(field, "accepted");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fx.search.hasTavilyKey(); }, 5000));
    EXPECT_EQ(fx.secrets.items.value(QStringLiteral("tavily-key")), QStringLiteral("tvly-abc"));
    // The question waiting for the key is asked again: the prompt gives way to the answer.
    EXPECT_NE(fx.search.answerState(), QStringLiteral("needsKey"));
    settle();
    EXPECT_FALSE(texts().contains(QStringLiteral("Save & ask")));
}

TEST_P(AnswerCardMotion, SwappedLanguagesTravelToTheirNewPlaces)
{
    const bool reduced = GetParam();
    const auto reduceMotion = Testing::fixedReduceMotion(reduced);
    // Provided before load(), so the setting is there when the card's bindings are first
    // evaluated.
    view.provide(*reduceMotion);
    load();
    SearchState t = answered(AnswerKind::translation);
    t.trInput = "good morning";
    t.trOutput = "buenos días";
    fx.show(t);
    settle();
    auto label = [&](const char* name) { return item(QString::fromLatin1(name)); };
    // Positions are taken in scene coordinates, since the two labels may sit in different parents
    // and their own x would not be comparable.
    auto x = [&](const char* name) { return label(name)->mapToScene(QPointF(0, 0)).x(); };
    const double left = x("sourceLanguage"), right = x("targetLanguage");
    ASSERT_GT(right - left, 100);

    QAccessibleInterface* swap = QAccessible::queryAccessibleInterface(item(QStringLiteral("swapLanguages")));
    ASSERT_NE(swap, nullptr);
    // The action is run directly and not through press(), whose settling would carry the labels
    // past the moment checked below.
    swap->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(label("sourceLanguage")->property("text").toString(), QStringLiteral("Spanish"));
    EXPECT_EQ(label("targetLanguage")->property("text").toString(), QStringLiteral("English"));

    // Mid-way each language is between the slot it left and the one it goes to.
    stepper.step(0.1);
    // After the swap the source label reads "Spanish", so it sets out from the right slot and
    // travels left, while the target label does the reverse. The 5-unit margins rule out a label
    // that has jumped or not yet moved.
    const double spanish = x("sourceLanguage"), english = x("targetLanguage");
    EXPECT_LT(spanish, right - 5);
    EXPECT_GT(spanish, left + 5);
    EXPECT_GT(english, left + 5);
    EXPECT_LT(english, right - 5);
    // The translation that was shown fades out as the new one fades in.
    QQuickItem* leaving = item(QStringLiteral("leavingOutput"));
    ASSERT_NE(leaving, nullptr);
    EXPECT_TRUE(shown(leaving));
    EXPECT_EQ(leaving->property("text").toString(), QStringLiteral("buenos días"));
    EXPECT_LT(leaving->opacity(), 0.95);
    view.grab(reduced ? QStringLiteral("translation-swapping-reduced") : QStringLiteral("translation-swapping"));

    // Reduce Motion's 0.2 s ease has put them in place; the spring has not yet.
    stepper.step(0.12);
    // The two steps add up to 0.22 s, just past the 0.2 s ease. The comparison gives true with
    // Reduce Motion and false with the spring, so one line checks both parameters.
    EXPECT_EQ(x("sourceLanguage") == left, reduced);
    stepper.step(2.0);
    EXPECT_EQ(x("sourceLanguage"), left);
    EXPECT_EQ(x("targetLanguage"), right);
    EXPECT_FALSE(leaving->isVisible());
}

// The names take the place of the numeric suffixes, so a failure tells which kind of motion it
// was.
INSTANTIATE_TEST_SUITE_P(Motion, AnswerCardMotion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ReduceMotion" : "Springs"; });

TEST_F(AnswerCardView, TheEncyclopediaPictureTakesItsPlaceAsTheBodyGivesWay)
{
    load();
    SearchState s = answered(AnswerKind::wikipedia);
    s.answer = "Ada Lovelace was an English mathematician.";
    fx.show(s);
    settle();
    // Without this frame the layout might not have run yet, and the full width read below would be
    // wrong.
    view.grab();
    QQuickItem* body = item(QStringLiteral("answerBody"));
    QQuickItem* picture = item(QStringLiteral("answerPicture"));
    const double full = body->width();

    s.wiki = WikiSummary{"Ada Lovelace", std::nullopt, s.answer, std::string("https://127.0.0.1:1/ada.png"),
                         "https://en.wikipedia.org/wiki/Ada_Lovelace"};
    fx.show(s);
    stepper.step(0.1);
    // Layouts settle when a frame is drawn.
    view.grab(QStringLiteral("picture-arriving"));
    // The body shrinks by 120 in all, 104 for the picture and 16 for the gap. Part of the way
    // there it has to be more than 5 from both ends, and the picture's left edge has to keep the
    // 16 gap to it even then.
    EXPECT_LT(body->width(), full - 5);
    EXPECT_GT(body->width(), full - 120 + 5);
    EXPECT_EQ(picture->x(), body->width() + 16);
    // The header keeps the card's width meanwhile.
    EXPECT_EQ(item(QStringLiteral("cardHeader"))->width(), full);
    // The picture fades in along with the move, so its opacity too is strictly between the ends at
    // this moment.
    EXPECT_GT(picture->opacity(), 0.05);
    EXPECT_LT(picture->opacity(), 0.95);
    settle();
    view.grab();
    EXPECT_EQ(body->width(), full - 104 - 16);
    EXPECT_EQ(picture->opacity(), 1.0);
}

TEST_F(AnswerCardView, ANewResultRollsInWhereItsDigitsChanged)
{
    load();
    SearchState s = answered(AnswerKind::calc);
    s.conversion = Conversion{"2+2", "4", std::nullopt};
    fx.show(s);
    settle();
    s.conversion = Conversion{"2+3", "5", std::nullopt};
    fx.show(s);
    stepper.step(0.1);
    QList<QQuickItem*> leaving;
    Testing::collectItems(card, QStringLiteral("numericLeaving"), leaving);
    // The digit in the expression changes as well, from "2+2" to "2+3", yet one leaving item is
    // expected: the rolling belongs to the result alone.
    ASSERT_EQ(leaving.size(), 1);
    EXPECT_TRUE(leaving[0]->isVisible());
    EXPECT_EQ(leaving[0]->property("text").toString(), QStringLiteral("4"));
    EXPECT_GT(leaving[0]->opacity(), 0.05);
    // The leaving character stays in the tree after the animation and is just hidden, so the
    // pointer collected above can still be read.
    settle();
    EXPECT_FALSE(leaving[0]->isVisible());
    EXPECT_TRUE(texts().contains(QStringLiteral("5")));
}

} // namespace
