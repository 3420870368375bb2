/*
 * Loads the button styles and the empty-state view from short QML snippets and drives them with
 * synthetic mouse events. Results are read from item properties, from signals and from pixels of
 * the rendered window. Tests that look at an animation part-way create an AnimationStepper before
 * the view, so time moves only when they call step(); the others run on Qt's normal clock. A few
 * checks call the C++ helpers behind the styles directly.
 */
#include "Design/ButtonStyles.h"
#include "Design/CapsuleMask.h"
#include "Design/Design.h"

#include "ItemTree.h"
#include "ViewHarness.h"

#include <QFont>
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
    // The string form is needed because the signal belongs to the loaded type, not to QQuickItem,
    // the type known here.
    QSignalSpy clicked(root, SIGNAL(clicked()));
    // The style takes its size from the label inside it. The item therefore covers 30 to 70 in
    // both directions, with its centre at 50.
    EXPECT_EQ(root->width(), 40.0);

    // A transparent part of the label still reacts.
    const QPoint centre(50, 50);
    QTest::mousePress(view.window(), Qt::LeftButton, {}, centre);
    // Long enough for the press animation to finish, so the end values can be compared directly.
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
    // A press and release at the same spot count as one click, however long the animation still
    // runs afterwards.
    EXPECT_EQ(clicked.size(), 1);
}

// Colours are sampled at y = 13, half the minimum height of 26, where the capsule reaches its full
// width. Points a few pixels from the left edge then lie on the fill and not on the label.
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
    EXPECT_EQ(plain->width(), plain->implicitWidth());
    EXPECT_GE(plain->width(), 24.0);
    const QImage image = view.grab(QStringLiteral("PillButtonStyle"));
    // The capsule's inner edge shows the fill; the label's middle is black text or the fill.
    EXPECT_TRUE(near(ViewHarness::pixel(image, prominent->mapToScene(QPointF(6, 13))), QColor("#17d255")));
    EXPECT_TRUE(
        near(ViewHarness::pixel(image, plain->mapToScene(QPointF(3, 13))), QColor::fromRgbF(0.14f, 0.14f, 0.14f)));
    // A prominent pill has black text whatever its tint; a plain one uses the tint as the text
    // colour.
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

    // The circle of size 44 at 28 has its centre at 50 and a radius of 22. Points 19 and 20 away
    // from the centre react. The corner point is 21 off in both directions, about 29.7 away, and
    // does not, although it lies in the item's square.
    struct Case {
        QPoint at;
        bool reacts;
    };
    const Case cases[] = {
        {{50, 50}, true}, // on the symbol
        {{50 - 19, 50}, true}, // inside the circle, far from the symbol
        {{50, 50 + 20}, true},
        {{29, 29}, false}, // inside the frame's corner, outside the circle
    };
    for (const Case& c : cases) {
        // The spy collects over all clicks, so it is emptied to count this one alone.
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
    // Only the width follows the label; the height stays fixed.
    EXPECT_GT(view.find("long")->width(), view.find("short")->width());
    const QImage image = view.grab(QStringLiteral("SmallChipStyle"));
    EXPECT_TRUE(
        near(ViewHarness::pixel(image, view.find("long")->mapToScene(QPointF(6, 16))), DS::N::timerFill.color()));
}

TEST(ButtonStyles, GlyphCircleAndChipBrightenWithThePressAnimation)
{
    Testing::AnimationStepper stepper;
    ViewHarness view({200, 60});
    QQuickItem* root = view.load(R"(
        Row { x: 10; y: 10; spacing: 20
            GlyphCircleStyle { objectName: "circle"; size: 40; symbol: "xmark"; fill: Qt.rgba(0.2, 0.2, 0.2, 1) }
            SmallChipStyle { objectName: "chip"; label: "5m"; fill: Qt.rgba(0.2, 0.2, 0.2, 1) } })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    for (const char* name : {"circle", "chip"}) {
        SCOPED_TRACE(name);
        QQuickItem* button = view.find(name);
        // Both buttons have an item of this name, so the search starts at the button and not at
        // the root.
        QQuickItem* fill = Testing::findItem(button, QStringLiteral("pressFill"));
        ASSERT_NE(fill, nullptr);
        // Reads the property anew on each call, so every check sees the colour of the current
        // frame.
        const auto brightness = [&] { return fill->property("color").value<QColor>().redF(); };
        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();

        // The pressed fill is 0.06 brighter in each channel, so 0.2 goes to 0.26. The margins of
        // 0.001 below keep either end from passing as a value in between.
        EXPECT_NEAR(brightness(), 0.2, 1e-3);
        QTest::mousePress(view.window(), Qt::LeftButton, {}, at);
        // Part-way through the 0.1 s press animation the fill is on its way, not there yet.
        stepper.step(0.032);
        EXPECT_GT(brightness(), 0.2 + 1e-3);
        EXPECT_LT(brightness(), 0.26 - 1e-3);
        // The pressed scale is the lower bound, with a little slack, and the same bound is used
        // for the chip. Below 1.0 shows that the scale has already started to move.
        EXPECT_GT(button->scale(), ButtonStyles::kGlyphCircleScale - 0.01);
        EXPECT_LT(button->scale(), 1.0);
        stepper.step(0.2);
        EXPECT_NEAR(brightness(), 0.26, 1e-3);
        QTest::mouseRelease(view.window(), Qt::LeftButton, {}, at);
        // The release is animated too: after 32 ms the fill is again between the two values
        // instead of jumping back.
        stepper.step(0.032);
        EXPECT_GT(brightness(), 0.2 + 1e-3);
        EXPECT_LT(brightness(), 0.26 - 1e-3);
        stepper.step(0.2);
        EXPECT_NEAR(brightness(), 0.2, 1e-3);
        EXPECT_EQ(button->scale(), 1.0);
    }
}

// The clipping parent covers x 130 to 170 and y 10 to 50, with the button centred in it at (150,
// 30). A tooltip placed below the button would be cut off there if it were drawn inside that
// parent.
TEST(ButtonStyles, TooltipsAreTheSurfacesOwnDarkLabelOverTheWholeWindow)
{
    ViewHarness view({300, 120});
    QQuickItem* root = view.load(R"(
        Item { width: 300; height: 120
            Item { x: 130; y: 10; width: 40; height: 40; clip: true
                GlyphCircleStyle { objectName: "button"; x: 4; y: 4; size: 32; symbol: "xmark"; toolTip: "Dismiss" } } })");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    QQuickItem* content = view.window()->contentItem();
    // Looked up on every call because the tooltip does not exist until it is first needed; until
    // then the result is null.
    const auto tip = [&] { return Testing::findItem(content, QStringLiteral("surfaceToolTip")); };
    EXPECT_EQ(tip(), nullptr) << "made only when first needed";

    QTest::mouseMove(view.window(), QPoint(150, 30));
    // No stepper is installed here, so the delay before the tooltip appears passes in real time,
    // for at most 3 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip() && tip()->isVisible(); }, 3000));
    // Drawn over the window, so a clipping parent (the surface's outline) does not cut it.
    EXPECT_EQ(tip()->parentItem(), content);
    const QRectF box = tip()->mapRectToScene(tip()->boundingRect());
    EXPECT_GT(box.top(), 50 - 1) << "below the button";
    EXPECT_NEAR(box.center().x(), 150, 1);
    QQuickItem* text = Testing::findItem(tip(), QStringLiteral("surfaceToolTipText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "Dismiss");
    EXPECT_EQ(text->property("font").value<QFont>().family(), ButtonStyles::text().value("font").toString());

    const QImage image = view.grab(QStringLiteral("SurfaceToolTip"));
    // Dark like the surface, with light text: not the desktop's pale default.
    EXPECT_LT(qGray(image.pixel((box.topLeft() + QPointF(3, box.height() / 2)).toPoint())), 30);
    // Counts light pixels inside the tooltip's box, to prove that the text was really drawn and
    // not merely set as a property.
    int lit = 0;
    for (int y = int(box.top()); y < int(box.bottom()); ++y)
        for (int x = int(box.left()); x < int(box.right()); ++x)
            lit += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
    EXPECT_GT(lit, 10);

    // Gone as soon as the pointer leaves.
    QTest::mouseMove(view.window(), QPoint(20, 100));
    // A tooltip that is hidden and one that has been destroyed both count as gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip() || !tip()->isVisible(); }, 3000));
}

TEST(ButtonStyles, PressedBrightensAndCapsuleMask)
{
    // Pressing adds 0.06 of the full range, about 15 of 255, so 100 becomes 115. The call below
    // with 0.5 adds half of that, about 8, and gives 108. The tolerance of 1 allows for rounding.
    EXPECT_TRUE(near(ButtonStyles::pressedColor(QColor(100, 100, 100), true), QColor(115, 115, 115), 1));
    EXPECT_EQ(ButtonStyles::pressedColor(QColor(100, 100, 100), false), QColor(100, 100, 100));
    EXPECT_TRUE(near(ButtonStyles::pressedColor(QColor(100, 100, 100), 0.5), QColor(108, 108, 108), 1));
    CapsuleMask mask;
    mask.setWidth(100);
    mask.setHeight(32);
    // At a height of 32 the rounded ends have a radius of 16. The corner points (1, 1) and (99,
    // 31) are 15 off in both directions from the centre of their end, about 21.2 away, and so lie
    // outside. The points in the middle of the top and left edges are inside.
    EXPECT_TRUE(mask.contains({50, 1}));
    EXPECT_TRUE(mask.contains({2, 16}));
    EXPECT_FALSE(mask.contains({1, 1}));
    EXPECT_FALSE(mask.contains({99, 31}));
}

// The name ends up in both the saved picture's file name and the test's own name, so it has to be
// unique among the cases.
struct EmptyCase {
    const char* name;
    const char* detail;
    const char* actionTitle;
};

class EmptyStateView : public ::testing::TestWithParam<EmptyCase> { };

TEST_P(EmptyStateView, ShowsSymbolTextsAndOptionalAction)
{
    const EmptyCase& c = GetParam();
    ViewHarness view({320, 200});
    // The detail and the action title are passed as initial properties, since a line break in them
    // would have to be escaped inside the QML source.
    QQuickItem* root =
        view.load("EmptyState { width: 320; height: 200; symbol: \"sparkles\"; title: \"No agents reporting\" }",
                  {{"detail", QString::fromUtf8(c.detail)}, {"actionTitle", QString::fromUtf8(c.actionTitle)}});
    ASSERT_TRUE(root) << qPrintable(view.errors());
    view.grab(QStringLiteral("EmptyState-%1").arg(QLatin1String(c.name)));

    auto* title = view.find("title");
    auto* detail = view.find("detail");
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("No agents reporting"));
    EXPECT_EQ(detail->property("text").toString(), QString::fromUtf8(c.detail));
    EXPECT_EQ(detail->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
    EXPECT_EQ(detail->property("color").value<QColor>().rgba(), DS::Ink::secondary.color().rgba());
    const int lines = detail->property("lineCount").toInt();
    // The detail must wrap exactly when it contains a line break or is longer than 80 bytes. At a
    // width of 320 the short sentence stays on one line.
    EXPECT_EQ(lines > 1, QByteArray(c.detail).contains('\n') || qstrlen(c.detail) > 80) << c.name;

    QQuickItem* action = view.find("action");
    const bool hasAction = qstrlen(c.actionTitle) > 0;
    EXPECT_EQ(action->isVisible(), hasAction);
    if (hasAction) {
        EXPECT_EQ(action->property("label").toString(), QString::fromUtf8(c.actionTitle));
        EXPECT_GE(action->y(), 4.0);
        // This is the view's own signal, which has the same name as the button item found above;
        // clicking that button must emit it once.
        QSignalSpy triggered(root, SIGNAL(action()));
        QTest::mouseClick(view.window(), Qt::LeftButton, {},
                          action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
        EXPECT_EQ(triggered.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, EmptyStateView,
    ::testing::Values(
        EmptyCase{"plain", "Play music or a video in any app or browser.", ""},
        EmptyCase{"with-line-break",
                  "Install the Claude Code hooks from Settings ▸ Agents.\nProgress and approvals show up here.", ""},
        EmptyCase{"long-with-action",
                  "Quillmere shows your next meetings here once it may read your calendars. Grant access in Settings, "
                  "then come back to this page.",
                  "Grant Access"}),
    [](const auto& info) {
        // GoogleTest does not accept '-' in parameter names, so "with-line-break" becomes
        // "with_line_break".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

} // namespace
