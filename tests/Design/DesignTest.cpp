/*
 * Holds the design's colours and press animation to values written out by hand, so a token changed
 * by mistake fails here. Stated colours are first evaluated through QML, as a view would read
 * them; then the program's own token table is walked the other way and compared with the same
 * list. Both passes share one comparison with an 8-bit tolerance. A separate test covers the
 * helpers that mix, brighten and fade colours.
 */
#include "Design/Design.h"

#include "ViewHarness.h"

#include <QJSValue>
#include <QQmlExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The tokens as the design states them, written out here rather than read from the table
// the program uses: sRGB components in 0...255, opacity 0...1.
struct StatedColour {
    const char* path;
    double r, g, b, a;
};

constexpr StatedColour white(const char* path, double opacity)
{
    return {path, 255, 255, 255, opacity};
}
constexpr StatedColour grey(const char* path, double level)
{
    return {path, level, level, level, 1};
}

constexpr StatedColour kStated[] = {
    white("Ink.secondary", 0.62),
    white("Ink.tertiary", 0.40),
    {"Accent.attention", 255, 0.69 * 255, 0.25 * 255, 1},
    grey("N.label", 158),
    grey("N.dotIdle", 97),
    white("N.muted", 0.48),
    white("N.time", 0.47),
    white("N.card", 0.08),
    white("N.chip", 0.12),
    white("N.track", 0.16),
    grey("N.chipText", 239),
    {"N.timer", 255, 139, 0, 1},
    {"N.timerFill", 30, 16, 0, 1},
    {"N.destructive", 255, 0, 0, 1},
    {"N.destructiveFill", 30, 0, 0, 1},
    {"N.today", 255, 9, 9, 1},
    {"N.join", 23, 210, 85, 0.95},
    {"N.airdrop", 0, 100, 255, 1},
    {"N.highlight", 77, 163, 255, 1},
    grey("N.tile", 118),
    {"N.thinking", 60, 34, 232, 1},
};

// Within half a step of 8 bits on every channel.
bool matches(const QColor& seen, const StatedColour& stated)
{
    // Alpha is scaled to 255 as well, so one tolerance serves the four channels: a stated opacity
    // of 0.62 is 158.1, and a stored 158 passes.
    const double channels[][2] = {{seen.redF() * 255, stated.r},
                                  {seen.greenF() * 255, stated.g},
                                  {seen.blueF() * 255, stated.b},
                                  {seen.alphaF() * 255, stated.a * 255}};
    for (const auto& c : channels) {
        if (std::abs(c[0] - c[1]) > 0.6)
            return false;
    }
    return true;
}

TEST(DesignTokens, EveryTokenHasItsStatedValueInQmlAndCpp)
{
    Testing::ViewHarness view;
    QQuickItem* item = view.load("Item {}");
    ASSERT_TRUE(item) << qPrintable(view.errors());
    for (const StatedColour& stated : kStated) {
        // Evaluated in the loaded item's context, which is where the name DS is resolved.
        QQmlExpression expression(qmlContext(item), item, QStringLiteral("DS.") + QLatin1String(stated.path));
        const QVariant value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << stated.path;
        const QColor seen = value.value<QColor>();
        // A name missing from an existing group gives undefined without an error, so validity is
        // checked besides hasError.
        EXPECT_TRUE(value.isValid() && matches(seen, stated))
            << stated.path << " is " << qPrintable(seen.name(QColor::HexArgb));
    }
    // No token of the program is left out of the stated list.
    for (const auto& token : DS::colorTokens()) {
        const QString path = QStringLiteral("%1.%2").arg(QLatin1String(token.group), QLatin1String(token.name));
        const auto stated = std::find_if(std::begin(kStated), std::end(kStated),
                                         [&](const StatedColour& s) { return path == QLatin1String(s.path); });
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(stated, std::end(kStated)) << qPrintable(path);
        EXPECT_TRUE(matches(token.value->color(), *stated)) << qPrintable(path);
    }
    // With each program token found above, a differing count means that one of the two lists has
    // an extra or repeated entry.
    EXPECT_EQ(DS::colorTokens().size(), std::size(kStated));

    // The press animation: an ease-out of 0.1 s (the standard curve, bezier 0, 0, 0.58, 1).
    QQmlExpression duration(qmlContext(item), item, QStringLiteral("DS.Motion.press.duration"));
    EXPECT_EQ(duration.evaluate().toInt(), 100);
    QQmlExpression curve(qmlContext(item), item, QStringLiteral("DS.Motion.press.bezier"));
    const QVariantList bezier = curve.evaluate().toList();
    // QML writes a curve as two control points and the end point (1, 1), hence six numbers for the
    // four of the bezier.
    ASSERT_EQ(bezier.size(), 6);
    const double stated[] = {0, 0, 0.58, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(bezier[i].toDouble(), stated[i]) << "bezier value " << i;
}

TEST(DesignTokens, ColourHelpers)
{
    // Halfway is 127.5, which rounds up to 128; an amount above 1 is limited to the second colour.
    EXPECT_EQ(DesignTokens::mix(Qt::black, Qt::white, 0.5).red(), 128);
    EXPECT_EQ(DesignTokens::mix(Qt::black, Qt::white, 2.0), QColor(Qt::white));
    // Adds 0.06 to each colour channel: 0.5 becomes 0.56, 0.98 stops at 1, and alpha stays as it
    // was.
    const QColor bright = DesignTokens::brightened(QColor::fromRgbF(0.5f, 0.98f, 0.0f, 0.5f), 0.06);
    EXPECT_NEAR(bright.redF(), 0.56, 1e-3);
    EXPECT_EQ(bright.greenF(), 1.0f);
    EXPECT_NEAR(bright.alphaF(), 0.5, 1e-3);
    // Multiplies the opacity the colour already has and doesn't replace it: 0.12 * 0.5 = 0.06.
    EXPECT_NEAR(DesignTokens::withOpacity(DS::N::chip.color(), 0.5).alphaF(), 0.06, 1e-3);
}

} // namespace
