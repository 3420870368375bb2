/*
 * Checks numeric text whose changed characters roll, first through NumericRoll alone and then
 * through the NumericText item. The class tests pin how two texts are paired into cells and when a
 * change of text and key counts as a roll. They process pending events before counting rolls, so
 * that a key and a text set one after the other are judged together. The view tests advance
 * animation time by hand and read positions and opacities from glyph items found by object name.
 */
#include "Design/NumericRoll.h"

#include "ViewHarness.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Places as "previous>glyph" for a rolling place and the glyph alone for a still one.
QStringList describe(const QList<NumericCell>& cells)
{
    // A changed cell with one empty side still prints the ">", so "1>" is a place that vanished
    // and ">1" one that appeared.
    QStringList out;
    for (const NumericCell& cell : cells)
        out << (cell.changed ? cell.previous + ">" + cell.glyph : cell.glyph);
    return out;
}

TEST(NumericRoll, PlacesAreMatchedFromTheTrailingEnd)
{
    // From "10:00" to "9:59" there are five places against four. Matched from the right, the
    // colons meet and stay still, "0" faces "9", and the leading "1" faces nothing. Matched from
    // the left, the colon would face a digit and every place would roll.
    const struct {
        const char* from;
        const char* to;
        QStringList places;
    } cases[] = {
        {"0:10", "0:09", {"0", ":", "1>0", "0>9"}},
        {"0:10", "0:10", {"0", ":", "1", "0"}},
        {"10:00", "9:59", {"1>", "0>9", ":", "0>5", "0>9"}},
        {"9:59", "10:00", {">1", "9>0", ":", "5>0", "9>0"}},
        {"1:00:00", "59:59", {"1>", ":>", "0>5", "0>9", ":", "0>5", "0>9"}},
        {"", "0:05", {">0", ">:", ">0", ">5"}},
        {"Done", "", {"D>", "o>", "n>", "e>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(NumericRoll::diff(c.from, c.to)), c.places) << c.from << " -> " << c.to;
}

TEST(NumericRoll, RollsWhenTheKeyMovesWithTheTextInEitherOrder)
{
    NumericRoll roll;
    QSignalSpy rolled(&roll, &NumericRoll::rolled);
    roll.setText("0:10");
    roll.setKey(10);
    // The first text shows at once and does not roll.
    EXPECT_EQ(describe(roll.cells()), QStringList({"0", ":", "1", "0"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(rolled.count(), 0);

    // The key moves first here and the text first in the next block. Each pair must come out as a
    // single roll.
    roll.setKey(9);
    roll.setText("0:09");
    QCoreApplication::processEvents();
    EXPECT_EQ(rolled.count(), 1);
    EXPECT_EQ(describe(roll.cells()), QStringList({"0", ":", "1>0", "0>9"}));

    roll.setText("0:08");
    roll.setKey(8);
    QCoreApplication::processEvents();
    EXPECT_EQ(rolled.count(), 2);
    EXPECT_EQ(describe(roll.cells()), QStringList({"0", ":", "0", "9>8"}));

    // A new text under the same key is swapped in place; a key alone changes nothing shown.
    roll.setText("0:07");
    // Running the events here closes the text change before the key moves. Without this the two
    // would arrive together, like the pairs above, and roll.
    QCoreApplication::processEvents();
    roll.setKey(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(rolled.count(), 2);
    EXPECT_EQ(describe(roll.cells()), QStringList({"0", ":", "0", "7"}));
    EXPECT_EQ(roll.generation(), 2);

    // Without a key every new text rolls.
    NumericRoll unkeyed;
    QSignalSpy unkeyedRolls(&unkeyed, &NumericRoll::rolled);
    unkeyed.setText("1");
    // Two texts give one roll, because "1" is the first text and only the step to "2" counts.
    unkeyed.setText("2");
    QCoreApplication::processEvents();
    EXPECT_EQ(unkeyedRolls.count(), 1);
}

TEST(NumericRoll, DigitsTakeTheWidthOfZero)
{
    NumericRoll roll;
    QFont font("Inter");
    font.setPixelSize(17);
    // The spacing is part of each advance, so the cell widths and the total are checked with it
    // included.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    roll.setFont(font);
    roll.setText("1:11");
    const QFontMetricsF metrics(font);
    // "1:11" is measured as "0:00", which keeps the text from shifting as its digits change. The
    // colon keeps its own width.
    EXPECT_DOUBLE_EQ(roll.width(), metrics.horizontalAdvance("0:00"));
    for (const NumericCell& cell : roll.cells())
        EXPECT_DOUBLE_EQ(cell.width, metrics.horizontalAdvance(cell.glyph == ":" ? ":" : "0"))
            << cell.glyph.toStdString();
    // Positive y points down in Qt Quick, so new characters come from below when counting up and
    // from above when counting down.
    EXPECT_EQ(roll.enterFrom(), 1);
    roll.setCountsDown(true);
    EXPECT_EQ(roll.enterFrom(), -1);
}

// The two items of one character place: the glyph now shown and the one on its way out. Both
// pointers are borrowed from the item tree.
struct Place {
    QQuickItem* glyph;
    QQuickItem* leaving;
};

QList<Place> places(QQuickItem* root)
{
    QList<QQuickItem*> glyphs, leaving;
    // The walk goes depth first in child order, so entry i of both lists belongs to the same place
    // as long as each place holds one item of each kind. It is a std::function because the lambda
    // has to call itself by name.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == "numericGlyph")
            glyphs << item;
        else if (item->objectName() == "numericLeaving")
            leaving << item;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    QList<Place> out;
    // Pairing stops at the shorter list, so a missing item shows up as a smaller count, which the
    // caller checks.
    for (qsizetype i = 0; i < glyphs.size() && i < leaving.size(); ++i)
        out.append(Place{glyphs[i], leaving[i]});
    return out;
}

// Sets key and text before running the events, so that the view sees one change and rolls.
void change(QQuickItem* root, const QString& text, int key)
{
    root->setProperty("key", key);
    root->setProperty("text", text);
    QCoreApplication::processEvents();
}

TEST(NumericTextView, ChangedCharactersRollAndFadeTheOthersStay)
{
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "counting down" : "counting up");
        Testing::AnimationStepper stepper;
        Testing::ViewHarness view({200, 60});
        QQuickItem* root = view.load("NumericText { x: 10; y: 10 }",
                                     {{"text", "0:10"}, {"key", 10}, {"countsDown", down}, {"reduceMotion", false}});
        ASSERT_TRUE(root) << qPrintable(view.errors());
        const double width = root->implicitWidth();
        EXPECT_GT(width, 0);
        change(root, "0:09", 9);
        stepper.step(0.1);
        view.grab(QStringLiteral("NumericText-mid-%1").arg(down ? "down" : "up"));
        QList<Place> shown = places(root);
        ASSERT_EQ(shown.size(), 4);
        // Folds both directions into one set of checks: multiplied by the sign, the entering side
        // is positive and the leaving side negative.
        const double sign = down ? -1 : 1;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Place& p = shown[i];
            EXPECT_EQ(p.glyph->property("text").toString(), QString("0:09").at(i));
            // "0:10" and "0:09" share their first two characters, so places 0 and 1 must not move
            // at all, while 2 and 3 roll "1" to "0" and "0" to "9".
            if (i < 2) {
                EXPECT_EQ(p.glyph->y(), 0);
                EXPECT_EQ(p.glyph->opacity(), 1);
                EXPECT_FALSE(p.leaving->isVisible());
                continue;
            }
            // The new character comes from one side, the old one leaves to the other.
            EXPECT_GT(p.glyph->y() * sign, 0);
            EXPECT_GT(p.glyph->opacity(), 0);
            EXPECT_LT(p.glyph->opacity(), 1);
            EXPECT_TRUE(p.leaving->isVisible());
            EXPECT_EQ(p.leaving->property("text").toString(), QString("0:10").at(i));
            EXPECT_LT(p.leaving->y() * sign, 0);
        }
        stepper.step(1.0);
        for (const Place& p : places(root)) {
            EXPECT_EQ(p.glyph->y(), 0);
            EXPECT_EQ(p.glyph->opacity(), 1);
            EXPECT_FALSE(p.leaving->isVisible());
        }
        // Both texts have three digits and a colon, and digits share one width, so a roll must not
        // resize the item.
        EXPECT_EQ(root->implicitWidth(), width);
    }
}

TEST(NumericTextView, ReduceMotionRollsWithTheShortCurve)
{
    // The hover spring is still under way at 0.25 s; the 0.2 s curve has ended.
    for (const bool reduced : {false, true}) {
        Testing::AnimationStepper stepper;
        Testing::ViewHarness view({200, 60});
        QQuickItem* root = view.load("NumericText { x: 10; y: 10 }",
                                     {{"text", "0:10"}, {"key", 10}, {"countsDown", true}, {"reduceMotion", reduced}});
        ASSERT_TRUE(root) << qPrintable(view.errors());
        change(root, "0:09", 9);
        stepper.step(0.25);
        // The last place goes from "0" to "9", so it is sure to be rolling.
        const QQuickItem* rolling = places(root).at(3).glyph;
        if (reduced)
            EXPECT_EQ(rolling->opacity(), 1);
        else
            EXPECT_LT(rolling->opacity(), 0.99);
    }
}

} // namespace
