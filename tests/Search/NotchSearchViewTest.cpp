// The notch's search view offscreen: its band, field, hints, suggestions and keys against
// the quick-search model, with the answer card under the field once an answer is asked.

#include "SearchFixture.h"

#include "Design/Design.h"
#include "ItemTree.h"
#include "Notch/NotchState.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace NotchCore;

namespace {

// Hosts the view in a black 640 by 300 rectangle with a real NotchState, while fx supplies the
// search model and records what the view asks for. Each test calls load() itself rather than
// relying on SetUp(), because the style and the Reduce Motion setting have to be chosen before the
// view is built. Animations are moved on by the stepper in fixed amounts.
class NotchSearchViewTest : public ::testing::Test {
protected:
    void load(NotchState::Style style = NotchState::Style::notch)
    {
        state = std::make_unique<NotchState>(style, QSizeF(200, 32), 1, 0, view.prefs());
        state->setSearching(true);
        root = view.load("Rectangle {\n color: \"black\"; width: 640; height: 300\n"
                         " property NotchState notch\n"
                         " NotchSearchView { objectName: \"view\"; anchors.fill: parent; state: notch }\n}",
                         {{QStringLiteral("notch"), QVariant::fromValue(state.get())}});
        ASSERT_NE(root, nullptr) << view.errors().toStdString();
        settle();
        field = item(QStringLiteral("queryField"));
        ASSERT_NE(field, nullptr);
        // Keys are sent to the window and reach the field only while it has focus, so no test may
        // type before this holds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 5000));
    }

    // Pending events run first, so that animations they start are then carried on by the 0.6 s
    // step.
    void settle()
    {
        QCoreApplication::processEvents();
        stepper.step(0.6);
    }

    QQuickItem* item(const QString& name) const { return Testing::findItem(root, name); }
    // A missing or hidden item gives a null string, so comparing with a real text also checks that
    // the item is visible.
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

    Testing::AnimationStepper stepper;
    Testing::ViewHarness view{QSize(640, 300), QStringLiteral("search")};
    Testing::SearchViews fx{view};
    std::unique_ptr<NotchState> state;
    QQuickItem* root = nullptr;
    QQuickItem* field = nullptr;
};

// The card's arrival, with the content spring and under Reduce Motion.
class NotchSearchMotion : public NotchSearchViewTest, public ::testing::WithParamInterface<bool> { };

TEST_F(NotchSearchViewTest, SuggestionsAndTheKeysOfTheField)
{
    load();
    EXPECT_EQ(text(QStringLiteral("placeholder")), QStringLiteral("Search Google or type a URL"));
    SearchState s;
    s.query = "wea";
    s.suggestions = {"weather", "weather radar", "wealth", "weasel", "weapon", "wear", "weave"};
    fx.show(s);
    settle();
    QList<QQuickItem*> rows;
    Testing::collectItems(root, QStringLiteral("suggestionRow"), rows);
    // Seven suggestions went in; the view shows no more than five rows.
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(text(QStringLiteral("statusHint")), QStringLiteral("↩ Ask"));
    view.grab(QStringLiteral("notch-suggestions"));

    // The arrows walk the rows and never move the caret.
    field->setProperty("cursorPosition", 1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The selection starts at -1, meaning no row: two Downs go to 0 and then 1, and the two Ups
    // below go back through 0 to -1.
    EXPECT_EQ(fx.search.selected(), 1);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 1);
    // The selected row is filled with the card colour, compared with a tolerance of 2; a row that
    // is not selected has a fully transparent fill.
    EXPECT_TRUE(Testing::near(rows[1]->property("color").value<QColor>(), DS::N::card.color(), 2));
    EXPECT_EQ(rows[0]->property("color").value<QColor>().alpha(), 0);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(fx.search.selected(), -1);

    // Ctrl-Return opens the browser without asking; Escape closes the search.
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(fx.opened.size(), 1);
    EXPECT_EQ(fx.opened[0].query(QUrl::FullyDecoded), QStringLiteral("q=wea"));
    // The state is still idle, which shows that the browser was opened without starting an answer.
    EXPECT_EQ(fx.search.answerState(), QStringLiteral("idle"));
    // Compared with the count before the key, so that closes from earlier steps do not matter.
    const int closes = fx.closes;
    key(Qt::Key_Escape);
    EXPECT_EQ(fx.closes, closes + 1);
}

TEST_F(NotchSearchViewTest, ReturnAnswersInTheCardUnderTheField)
{
    load();
    // Typed through the window instead of set with fx.show(), so the check below covers the way
    // from the field to the model.
    for (const char c : {'2', '+', '2'})
        QTest::keyClick(view.window(), c);
    EXPECT_EQ(fx.search.query(), QStringLiteral("2+2"));
    key(Qt::Key_Return);
    EXPECT_EQ(fx.search.answerState(), QStringLiteral("done"));
    QQuickItem* card = item(QStringLiteral("answerCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(view.texts(card).contains(QStringLiteral("Calculator")));
    EXPECT_EQ(text(QStringLiteral("statusHint")), QStringLiteral("Ctrl↩ Google"));
    // The suggestions stay in the item tree while an answer shows; they are only faded out, hence
    // the check of opacity and not of absence.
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
    EXPECT_EQ(band->property("gap").toDouble(), 16);
    // Each side gets half of the open width left beside the 16 wide gap, less 20, and never below
    // 0. An open width of 640 would give (640 - 16) / 2 - 20 = 292.
    const double side = std::max(0.0, (state->openSize().width() - 16) / 2 - 20);
    EXPECT_EQ(band->property("side").toDouble(), side);
    EXPECT_TRUE(view.texts(root).contains(QStringLiteral("esc to close")));
    EXPECT_TRUE(view.texts(root).contains(QStringLiteral("Search")));
}

TEST_P(NotchSearchMotion, TheCardComesDownAsItFadesInOrOnlyFadesUnderReduceMotion)
{
    const bool reduced = GetParam();
    const auto reduceMotion = Testing::fixedReduceMotion(reduced);
    // Provided before load(), so that the view already has the setting when it is created.
    view.provide(*reduceMotion);
    load();
    SearchState s;
    s.query = s.answeredQuery = "2+2";
    s.answerKind = AnswerKind::calc;
    s.answerState = {AnswerPhase::done, {}};
    s.conversion = Conversion{"2+2", "4", std::nullopt};
    // No settle() follows here: its 0.6 s would skip the part of the arrival that the next checks
    // look at.
    fx.show(s);
    QQuickItem* holder = item(QStringLiteral("answerCardHolder"));
    ASSERT_NE(holder, nullptr);
    const double restingY = 0;

    stepper.step(0.1);
    // After 0.1 s the card must be partly faded in both ways of moving; a value at either end
    // would mean no animation or a finished one.
    EXPECT_GT(holder->opacity(), 0.05);
    EXPECT_LT(holder->opacity(), 0.95);
    if (reduced) {
        EXPECT_EQ(holder->y(), restingY);
    } else {
        // y grows downwards, so a smaller y is higher: the card is still between 0.3 and 6 above
        // its resting place.
        EXPECT_LT(holder->y(), restingY - 0.3);
        EXPECT_GT(holder->y(), restingY - 6);
    }
    view.grab(reduced ? QStringLiteral("notch-card-arriving-reduced") : QStringLiteral("notch-card-arriving"));

    // Reduce Motion's ease is over after 0.2 s; the spring is still on its way then.
    stepper.step(0.12);
    // By now 0.1 + 0.12 = 0.22 s have passed, just beyond the end of the ease.
    if (reduced)
        EXPECT_EQ(holder->opacity(), 1.0);
    else
        EXPECT_LT(holder->opacity(), 0.99);
    // Long enough for the spring to come to rest, so both ways must end at exactly the same
    // opacity and place.
    stepper.step(1.5);
    EXPECT_EQ(holder->opacity(), 1.0);
    EXPECT_EQ(holder->y(), restingY);

    // Going back to the suggestions, the card leaves the same way and is dropped.
    s.answerState = {AnswerPhase::idle, {}};
    s.suggestions = {"2+2 equals"};
    fx.show(s);
    stepper.step(0.1);
    // Both checks at 0.1 s together show a crossfade: the card is already going while the
    // suggestions are already coming.
    EXPECT_LT(holder->opacity(), 0.95);
    EXPECT_GT(item(QStringLiteral("suggestions"))->opacity(), 0.05);
    stepper.step(1.5);
    // Looked up by name again, because the card itself must be gone from the tree and not merely
    // transparent.
    EXPECT_EQ(item(QStringLiteral("answerCard")), nullptr);
    EXPECT_EQ(item(QStringLiteral("suggestions"))->opacity(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Motion, NotchSearchMotion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ReduceMotion" : "Springs"; });

} // namespace
