// The notch's search view offscreen: its band, field, hints, suggestions and keys against
// the quick-search model, with the answer card under the field once an answer is asked.

#include "SearchFixture.h"

#include "Design/Design.h"
#include "Features/Search/VoiceAsk.h"
#include "ItemTree.h"
#include "Notch/NotchState.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace NotchCore;

namespace {

// Loads the search view into an offscreen window and steps its animations by hand. Tests change
// the search model, or send keys and clicks to the window, then call settle() and read the items
// back by object name. load() has to come before any use of the field, and the helpers look items
// up afresh because the view creates and drops some of them as it goes.
class NotchSearchViewTest : public ::testing::Test {
protected:
    // With `voice`, the view is given the voice questions as the notch gives them.
    void load(NotchState::Style style = NotchState::Style::notch, bool voice = false)
    {
        state = std::make_unique<NotchState>(style, QSizeF(200, 32), 1, 0, view.prefs());
        state->setSearching(true);
        // The QML text below refers to VoiceAsk by name, so the object must be provided before the
        // view is loaded.
        if (voice)
            view.provide(voiceAsk);
        // The outer Rectangle declares a notch property that receives the state object, and the
        // view binds to it. The voice binding is spliced in on request, so without it the view
        // keeps its own default.
        root = view.load(QByteArray("Rectangle {\n color: \"black\"; width: 640; height: 300\n"
                                    " property NotchState notch\n"
                                    " NotchSearchView { objectName: \"view\"; anchors.fill: parent; state: notch")
                             + (voice ? "; voice: VoiceAsk" : "") + " }\n}",
                         {{QStringLiteral("notch"), QVariant::fromValue(state.get())}});
        ASSERT_NE(root, nullptr) << view.errors().toStdString();
        settle();
        field = item(QStringLiteral("queryField"));
        ASSERT_NE(field, nullptr);
        // Keys are sent to the window and reach whichever item has the focus, so typing before
        // this point could be lost.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 5000));
    }

    // Events run first so that pending changes reach the view and start their animations; the 0.6
    // s step then carries those on. Tests that look at an animation halfway call the stepper
    // directly instead.
    void settle()
    {
        QCoreApplication::processEvents();
        stepper.step(0.6);
    }

    QQuickItem* item(const QString& name) const { return Testing::findItem(root, name); }
    // A missing or hidden item gives an empty string, so comparing with QString() checks that no
    // text is on show. Opacity is not considered: a faded-out item that is still visible returns
    // its text.
    QString text(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible() ? i->property("text").toString() : QString();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.window(), k, modifiers);
        settle();
    }

    // Members are built in this order and destroyed in reverse: fx needs the view, and voiceAsk
    // needs fx, the microphone and the recognizer, so moving one up could hand out an object that
    // does not exist yet.
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view{QSize(640, 300), QStringLiteral("search")};
    Testing::SearchViews fx{view};
    Testing::FakeVoiceInput microphone;
    Testing::FakeSpeechRecognizer recognizer;
    VoiceAsk voiceAsk{{fx.clock, view.prefs(), fx.search, {}, [this] {
                           return VoiceAsk::Devices{&microphone, &recognizer, &fx.speech};
                       }}};
    std::unique_ptr<NotchState> state;
    QQuickItem* root = nullptr;
    // Set by load(); the floating panel test loads its own view and leaves this null.
    QQuickItem* field = nullptr;
};

// The card's arrival, with the content spring and under Reduce Motion.
class NotchSearchMotion : public NotchSearchViewTest, public ::testing::WithParamInterface<bool> { };

TEST_F(NotchSearchViewTest, SuggestionsAndTheKeysOfTheField)
{
    load();
    EXPECT_EQ(text(QStringLiteral("placeholder")), QStringLiteral("Search Google or type a URL"));
    // A view without voice questions offers no voice button.
    EXPECT_FALSE(item(QStringLiteral("voiceButton"))->isVisible());
    SearchState s;
    s.query = "wea";
    s.suggestions = {"weather", "weather radar", "wealth", "weasel", "weapon", "wear", "weave"};
    fx.show(s);
    settle();
    QList<QQuickItem*> rows;
    Testing::collectItems(root, QStringLiteral("suggestionRow"), rows);
    // Seven suggestions go in and five rows come out, so the view caps the list.
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(text(QStringLiteral("statusHint")), QStringLiteral("↩ Ask"));
    view.grab(QStringLiteral("notch-suggestions"));

    // The arrows walk the rows and never move the caret.
    field->setProperty("cursorPosition", 1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The selection starts at -1, meaning no row, so two presses of Down go through 0 to 1. The
    // caret was put at 1 inside "wea" to show that the arrows leave it alone.
    EXPECT_EQ(fx.search.selected(), 1);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 1);
    EXPECT_TRUE(Testing::near(rows[1]->property("color").value<QColor>(), DS::N::card.color(), 2));
    EXPECT_EQ(rows[0]->property("color").value<QColor>().alpha(), 0);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    // Two presses of Up lead from 1 through 0 back to -1. With no row chosen, Ctrl-Return below
    // searches for the typed "wea" and not for a suggestion.
    EXPECT_EQ(fx.search.selected(), -1);

    // Ctrl-Return opens the browser without asking; Escape closes the search.
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(fx.opened.size(), 1);
    EXPECT_EQ(fx.opened[0].query(QUrl::FullyDecoded), QStringLiteral("q=wea"));
    EXPECT_EQ(fx.search.answerState(), QStringLiteral("idle"));
    // Compared as a difference, so closes counted earlier in the test do not matter.
    const int closes = fx.closes;
    key(Qt::Key_Escape);
    EXPECT_EQ(fx.closes, closes + 1);
}

TEST_F(NotchSearchViewTest, ReturnAnswersInTheCardUnderTheField)
{
    load();
    // The characters go through the window like real typing, so this also covers the path from the
    // field to the model's query.
    for (const char c : {'2', '+', '2'})
        QTest::keyClick(view.window(), c);
    EXPECT_EQ(fx.search.query(), QStringLiteral("2+2"));
    key(Qt::Key_Return);
    EXPECT_EQ(fx.search.answerState(), QStringLiteral("done"));
    QQuickItem* card = item(QStringLiteral("answerCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(view.texts(card).contains(QStringLiteral("Calculator")));
    EXPECT_EQ(text(QStringLiteral("statusHint")), QStringLiteral("Ctrl↩ Google"));
    // The suggestions item still exists under the card; it is faded out, not removed.
    EXPECT_TRUE(item(QStringLiteral("suggestions"))->opacity() < 0.01);
    // The notch grows to hold the card.
    EXPECT_GT(fx.hostHeight(), 100);
    view.grab(QStringLiteral("notch-answer"));
}

TEST_F(NotchSearchViewTest, ThePillsBandIgnoresTheCutOut)
{
    load(NotchState::Style::pill);
    QQuickItem* band = item(QStringLiteral("searchBand"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->height(), 40);
    // The state was made with a 200 wide cut-out size, yet the pill's gap is a fixed 16.
    EXPECT_EQ(band->property("gap").toDouble(), 16);
    // Half of the open width left after the gap, less 20, and not below zero. An open width of 640
    // would give (640 - 16) / 2 - 20 = 292.
    const double side = std::max(0.0, (state->openSize().width() - 16) / 2 - 20);
    EXPECT_EQ(band->property("side").toDouble(), side);
    EXPECT_TRUE(view.texts(root).contains(QStringLiteral("esc to close")));
    EXPECT_TRUE(view.texts(root).contains(QStringLiteral("Search")));
}

TEST_F(NotchSearchViewTest, TheVoiceButtonAsksAndTheFieldFollowsTheListening)
{
    load(NotchState::Style::notch, true);
    QQuickItem* button = item(QStringLiteral("voiceButton"));
    QQuickItem* glow = item(QStringLiteral("listeningGlow"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(glow, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("toolTip").toString(), QStringLiteral("Ask by voice"));
    EXPECT_FALSE(glow->isVisible());
    const auto click = [&] {
        // The point (14, 14) is in the button's own coordinates and is mapped to the window, so
        // the click follows the button if the layout moves it.
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, view.mapped(button, {14, 14}).toPoint());
        settle();
    };

    // Pressed, it listens: the placeholder says so, the hint gives way, the glow comes in and
    // follows the microphone's level, and the heard words fill the field.
    fx.search.setQuery(QStringLiteral("old words"));
    click();
    ASSERT_TRUE(voiceAsk.listening());
    EXPECT_TRUE(microphone.running);
    EXPECT_EQ(text(QStringLiteral("placeholder")), QStringLiteral("Listening…"));
    EXPECT_EQ(field->property("text").toString(), QString());
    EXPECT_EQ(button->property("toolTip").toString(), QStringLiteral("Stop listening"));
    EXPECT_TRUE(glow->isVisible());
    EXPECT_DOUBLE_EQ(glow->opacity(), 1.0);
    // There is no settle() before the next check: the glow's level must follow the microphone
    // directly, without an animation in between.
    microphone.say(QByteArray(64, '\1'), 0.75f);
    EXPECT_FLOAT_EQ(glow->property("level").toFloat(), 0.75f);
    recognizer.hear(QStringLiteral("2+2"));
    settle();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("2+2"));
    EXPECT_FALSE(item(QStringLiteral("statusHint"))->isVisible()) << "no hint while listening";
    view.grab(QStringLiteral("notch-listening"));

    // Pressed again, it stops and the question is answered under the field.
    click();
    EXPECT_FALSE(voiceAsk.listening());
    EXPECT_FALSE(microphone.running);
    // The second argument marks these words as final. The earlier call without it merely filled
    // the field, while this one lets the question be answered.
    recognizer.hear(QStringLiteral("2+2"), true);
    settle();
    EXPECT_FALSE(glow->isVisible());
    EXPECT_EQ(button->property("toolTip").toString(), QStringLiteral("Ask by voice"));
    EXPECT_EQ(fx.search.answerState(), QStringLiteral("done"));
    QQuickItem* card = item(QStringLiteral("answerCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(view.texts(card).contains(QStringLiteral("Calculator")));

    // A microphone that does not open: the problem shows under the field in the timer colour.
    EXPECT_EQ(text(QStringLiteral("voiceProblem")), QString());
    // From here the fake microphone refuses to open, so the click must leave listening off and
    // show a message instead.
    microphone.opens = false;
    click();
    EXPECT_FALSE(voiceAsk.listening());
    EXPECT_EQ(text(QStringLiteral("voiceProblem")), QStringLiteral("Couldn't start the microphone."));
    EXPECT_EQ(item(QStringLiteral("voiceProblem"))->property("color").value<QColor>(), DS::N::timer.color());
    view.grab(QStringLiteral("notch-voice-problem"));
}

TEST_F(NotchSearchViewTest, TheFloatingPanelHearsAVoiceQuestionInItsField)
{
    view.provide(voiceAsk);
    root =
        view.load("QuickSearchView { width: 640; height: 300; model: QuickSearch; voice: VoiceAsk; presented: true }");
    ASSERT_NE(root, nullptr) << view.errors().toStdString();
    settle();
    EXPECT_EQ(text(QStringLiteral("floatingPlaceholder")), QStringLiteral("Search Google or type a URL"));
    // Started on the object itself and not through a button, since what matters here is that the
    // panel follows the shared voice state.
    voiceAsk.start();
    settle();
    EXPECT_EQ(text(QStringLiteral("floatingPlaceholder")), QStringLiteral("Listening…"));
    recognizer.hear(QStringLiteral("weather"));
    settle();
    EXPECT_EQ(item(QStringLiteral("floatingField"))->property("text").toString(), QStringLiteral("weather"));
    voiceAsk.finish();
    settle();
    // No final words were sent after "weather", so the field keeps what was heard so far, and a
    // filled field hides its placeholder.
    EXPECT_EQ(text(QStringLiteral("floatingPlaceholder")), QString()) << "the heard words stay in the field";
    EXPECT_EQ(text(QStringLiteral("floatingVoiceProblem")), QString());

    // The recognizer is now the part that fails, which gives a different message from a microphone
    // that does not open.
    recognizer.available = false;
    voiceAsk.start();
    settle();
    EXPECT_EQ(text(QStringLiteral("floatingVoiceProblem")),
              QStringLiteral("Speech recognition isn't available right now."));
    view.grab(QStringLiteral("floating-voice-problem"));
}

TEST_P(NotchSearchMotion, TheCardComesDownAsItFadesInOnTheSpringOrTheShortEase)
{
    const bool reduced = GetParam();
    const auto reduceMotion = Testing::fixedReduceMotion(reduced);
    // Provided before load(), so the view has the setting from its first animation on.
    view.provide(*reduceMotion);
    load();
    SearchState s;
    // Both queries are set alike, so the answer belongs to the text now in the field.
    s.query = s.answeredQuery = "2+2";
    s.answerKind = AnswerKind::calc;
    s.answerState = {AnswerPhase::done, {}};
    s.conversion = Conversion{"2+2", "4", std::nullopt};
    // settle() is left out on purpose: its 0.6 s would carry the card past the moments checked
    // below.
    fx.show(s);
    QQuickItem* holder = item(QStringLiteral("answerCardHolder"));
    ASSERT_NE(holder, nullptr);
    const double restingY = 0;

    stepper.step(0.1);
    // After 0.1 s both variants are partway: the card is half faded in and sits between 6 and 0.3
    // pixels above its resting place, so it moves down as it arrives.
    EXPECT_GT(holder->opacity(), 0.05);
    EXPECT_LT(holder->opacity(), 0.95);
    EXPECT_LT(holder->y(), restingY - 0.3);
    EXPECT_GT(holder->y(), restingY - 6);
    view.grab(reduced ? QStringLiteral("notch-card-arriving-reduced") : QStringLiteral("notch-card-arriving"));

    // Reduce Motion's ease is over after 0.2 s; the spring is still on its way then.
    stepper.step(0.12);
    if (reduced)
        EXPECT_EQ(holder->opacity(), 1.0);
    else
        EXPECT_LT(holder->opacity(), 0.99);
    stepper.step(1.5);
    EXPECT_EQ(holder->opacity(), 1.0);
    EXPECT_EQ(holder->y(), restingY);

    // Going back to the suggestions, the card leaves the same way and is dropped.
    s.answerState = {AnswerPhase::idle, {}};
    s.suggestions = {"2+2 equals"};
    fx.show(s);
    stepper.step(0.1);
    EXPECT_LT(holder->opacity(), 0.95);
    EXPECT_GT(item(QStringLiteral("suggestions"))->opacity(), 0.05);
    stepper.step(1.5);
    // The card itself is gone from the item tree, while the suggestions are back at full opacity.
    EXPECT_EQ(item(QStringLiteral("answerCard")), nullptr);
    EXPECT_EQ(item(QStringLiteral("suggestions"))->opacity(), 1.0);
}

// Runs the test once with false and once with true; the lambda turns the value into the suffix of
// the test's name, so a failure tells which kind of motion broke.
INSTANTIATE_TEST_SUITE_P(Motion, NotchSearchMotion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ReduceMotion" : "Springs"; });

} // namespace
