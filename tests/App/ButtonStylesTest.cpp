/*
 * Loads the button styles and the empty state from short QML snippets, drives them with mouse
 * events and compares sizes, signals and rendered pixels. ViewHarness holds the window, finds
 * items by object name and grabs the picture that the colour checks sample. The colour helpers and
 * the capsule mask are called directly from C++, without a view. The empty state runs once per
 * parameter, with and without an action button.
 */
#include "Design/ButtonStyles.h"
#include "Design/CapsuleMask.h"
#include "Design/Design.h"

#include "ViewHarness.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Testing::near;
using Testing::ViewHarness;

TEST(ButtonStyles, PressableShrinksAndFadesWhilePressed)
{
    Testing::AnimationStepper stepper;
    ViewHarness view({100, 100});
    QQuickItem* root = view.load(R"(
        PressableStyle { x: 30; y: 30; accessibleName: "Close"
            Rectangle { width: 40; height: 40; color: "transparent" } })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    // The signal is looked up by name at run time, because the root is known here only as a
    // QQuickItem.
    QSignalSpy clicked(root, SIGNAL(clicked()));
    // The button takes its size from its label. At 30 with a width of 40 its middle is at 50,
    // where the clicks go.
    EXPECT_EQ(root->width(), 40.0);

    // A transparent part of the label still reacts.
    const QPoint centre(50, 50);
    QTest::mousePress(view.window(), Qt::LeftButton, {}, centre);
    // Long enough for the press to settle at its end values; the step of 0.05 after the release is
    // short enough to catch the way back.
    stepper.step(0.2);
    EXPECT_DOUBLE_EQ(root->scale(), 0.9);
    EXPECT_DOUBLE_EQ(root->opacity(), 0.7);
    QTest::mouseRelease(view.window(), Qt::LeftButton, {}, centre);
    stepper.step(0.05); // part-way back with the press animation
    EXPECT_GT(root->scale(), 0.9);
    EXPECT_LT(root->scale(), 1.0);
    stepper.step(0.2);
    EXPECT_EQ(root->scale(), 1.0);
    EXPECT_EQ(root->opacity(), 1.0);
    EXPECT_EQ(clicked.size(), 1);
}

TEST(ButtonStyles, PillIsAtLeast26HighAndProminentIsFilled)
{
    ViewHarness view({120, 60});
    QQuickItem* root = view.load(R"(
        Column { spacing: 4; x: 4; y: 4
            PillButtonStyle { objectName: "plain"; label: "A"; tint: "white" }
            PillButtonStyle { objectName: "prominent"; label: "Allow all"; tint: "#17d255"; prominent: true } })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    QQuickItem* plain = view.find("plain");
    QQuickItem* prominent = view.find("prominent");
    EXPECT_EQ(plain->height(), 26.0);
    // The column must not stretch the pill beyond the width its label asks for.
    EXPECT_EQ(plain->width(), plain->implicitWidth());
    EXPECT_GE(plain->width(), 24.0);
    const QImage image = view.grab(QStringLiteral("PillButtonStyle"));
    // The capsule's inner edge shows the fill; the label's middle is black text or the fill.
    EXPECT_TRUE(near(ViewHarness::pixel(image, prominent->mapToScene(QPointF(6, 13))), QColor("#17d255")));
    // Half the height of 26 is 13, and 3 pixels in is still left of the label. A white tint shows
    // as a dark grey fill on the plain pill, not as white.
    EXPECT_TRUE(near(ViewHarness::pixel(image, plain->mapToScene(QPointF(3, 13))),
                     QColor::fromRgbF(0.14f, 0.14f, 0.14f)));
    // Prominent pills put black text on the tint, plain ones use the tint for the text itself.
    EXPECT_EQ(ButtonStyles::pillTextColor(Qt::green, true), QColor(Qt::black));
    EXPECT_EQ(ButtonStyles::pillTextColor(Qt::green, false), QColor(Qt::green));
}

TEST(ButtonStyles, GlyphCircleReactsInsideItsCircleOnly)
{
    ViewHarness view({100, 100});
    QQuickItem* root = view.load(R"(
        GlyphCircleStyle { x: 28; y: 28; size: 44; glyph: 17; symbol: "minus"; fill: DS.N.card; toolTip: "Less time" })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    QSignalSpy clicked(root, SIGNAL(clicked()));
    view.grab(QStringLiteral("GlyphCircleStyle"));

    // The circle has its centre at 28 + 22 = 50 and a radius of 22. Points 19 and 20 away from the
    // centre are inside. The corner point 29, 29 lies about 29.7 away, so it is outside although
    // the 44 pixel frame contains it.
    struct Case { QPoint at; bool reacts; };
    const Case cases[] = {
        {{50, 50}, true},       // on the symbol
        {{50 - 19, 50}, true},  // inside the circle, far from the symbol
        {{50, 50 + 20}, true},
        {{29, 29}, false},      // inside the frame's corner, outside the circle
    };
    for (const Case& c : cases) {
        // The spy keeps counting across clicks, so it is emptied to make each case stand alone.
        clicked.clear();
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(clicked.size(), c.reacts ? 1 : 0) << c.at.x() << "," << c.at.y();
    }
}

TEST(ButtonStyles, ChipIsAlways32High)
{
    ViewHarness view({360, 90});
    QQuickItem* root = view.load(R"(
        Column { spacing: 6; x: 4; y: 4
            SmallChipStyle { objectName: "short"; label: "5m" }
            SmallChipStyle { objectName: "long"; label: "Start Timer"; fill: DS.N.timerFill; text: DS.N.timer } })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    for (const char* name : {"short", "long"})
        EXPECT_EQ(view.find(name)->height(), 32.0) << name;
    EXPECT_GT(view.find("long")->width(), view.find("short")->width());
    const QImage image = view.grab(QStringLiteral("SmallChipStyle"));
    // The point 6, 16 is at half the height and left of the label, so it shows the fill alone.
    EXPECT_TRUE(near(ViewHarness::pixel(image, view.find("long")->mapToScene(QPointF(6, 16))), DS::N::timerFill.color()));
}

TEST(ButtonStyles, PressedBrightensAndCapsuleMask)
{
    // Pressing lifts each channel from 100 to about 115; the tolerance of 1 allows for rounding.
    EXPECT_TRUE(near(ButtonStyles::pressedColor(QColor(100, 100, 100), true), QColor(115, 115, 115), 1));
    EXPECT_EQ(ButtonStyles::pressedColor(QColor(100, 100, 100), false), QColor(100, 100, 100));
    CapsuleMask mask;
    // At 100 by 32 the rounded ends have a radius of 16 around 16, 16 and 84, 16. The point 2, 16
    // is 14 away and inside, while 1, 1 is about 21.2 away and outside.
    mask.setWidth(100);
    mask.setHeight(32);
    EXPECT_TRUE(mask.contains({50, 1}));
    EXPECT_TRUE(mask.contains({2, 16}));
    EXPECT_FALSE(mask.contains({1, 1}));
    EXPECT_FALSE(mask.contains({99, 31}));
}

struct EmptyCase {
    const char* name;
    const char* detail;
    // An empty string stands for a state without an action button.
    const char* actionTitle;
};

class EmptyStateView : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyStateView, ShowsSymbolTextsAndOptionalAction)
{
    const EmptyCase& c = GetParam();
    ViewHarness view({320, 200});
    // The texts that vary are passed as properties, so line breaks in them need no escaping inside
    // the QML source.
    QQuickItem* root = view.load("EmptyState { width: 320; height: 200; symbol: \"sparkles\"; title: \"No agents reporting\" }",
                                 {{"detail", QString::fromUtf8(c.detail)}, {"actionTitle", QString::fromUtf8(c.actionTitle)}});
    ASSERT_TRUE(root) << qPrintable(view.errors());
    view.grab(QStringLiteral("EmptyState-%1").arg(QLatin1String(c.name)));

    auto* title = view.find("title");
    auto* detail = view.find("detail");
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("No agents reporting"));
    EXPECT_EQ(detail->property("text").toString(), QString::fromUtf8(c.detail));
    EXPECT_EQ(detail->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
    // Compared as 8 bit values, so differences in how the two colours are stored do not matter.
    EXPECT_EQ(detail->property("color").value<QColor>().rgba(), DS::Ink::secondary.color().rgba());
    const int lines = detail->property("lineCount").toInt();
    // A text must wrap exactly when it has a line break or is longer than 80 bytes. This rule fits
    // the texts below at a width of 320; a new text near the limit may need another one.
    EXPECT_EQ(lines > 1, QByteArray(c.detail).contains('\n') || qstrlen(c.detail) > 80) << c.name;

    QQuickItem* action = view.find("action");
    const bool hasAction = qstrlen(c.actionTitle) > 0;
    // The button item exists in every state and is merely hidden, so it can be looked up without
    // an action too.
    EXPECT_EQ(action->isVisible(), hasAction);
    if (hasAction) {
        EXPECT_EQ(action->property("label").toString(), QString::fromUtf8(c.actionTitle));
        EXPECT_GE(action->y(), 4.0);
        QSignalSpy triggered(root, SIGNAL(action()));
        // The mouse event needs window coordinates, hence the mapping of the button's own middle.
        QTest::mouseClick(view.window(), Qt::LeftButton, {},
                          action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
        EXPECT_EQ(triggered.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(States, EmptyStateView, ::testing::Values(
    EmptyCase{"plain", "Play music or a video in any app or browser.", ""},
    EmptyCase{"with-line-break", "Install the Claude Code hooks from Settings ▸ Agents.\nProgress and approvals show up here.", ""},
    EmptyCase{"long-with-action",
              "Quillmere shows your next meetings here once it may read your calendars. Grant access in Settings, then come back to this page.",
              "Grant Access"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so long-with-action becomes
        // long_with_action. The plain name is still used for the saved picture.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

} // namespace
