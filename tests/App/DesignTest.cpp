/*
 * Checks that the design tokens have the same values in QML as in C++, that chosen tokens and the
 * colour helpers give the stated numbers, and that agent phases map to their texts and colours.
 * The token list from DS::colorTokens drives the QML check, so a token added there is covered
 * without a change here. The phase tests go from raw string to phase and back, then cover strings
 * that name no phase.
 */
#include "Features/Agents/AgentPhase.h"
#include "Design/Design.h"

#include "ViewHarness.h"

#include <QJSValue>
#include <QQmlExpression>
#include <gtest/gtest.h>

namespace {

TEST(DesignTokens, QmlSeesEveryTokenWithItsValue)
{
    Testing::ViewHarness view;
    QQuickItem* item = view.load("Item {}");
    ASSERT_TRUE(item) << qPrintable(view.errors());
    for (const auto& token : DS::colorTokens()) {
        // Group and name form the path a view would write, such as DS.N.timer.
        const QString path = QStringLiteral("DS.%1.%2").arg(QLatin1String(token.group), QLatin1String(token.name));
        // Evaluated in the context of the loaded item, because the name DS has to resolve as it
        // does inside a view.
        QQmlExpression expression(qmlContext(item), item, path);
        const QColor seen = expression.evaluate().value<QColor>();
        // A misspelt or missing token shows up here, along with its path.
        EXPECT_FALSE(expression.hasError()) << qPrintable(path);
        EXPECT_EQ(seen, token.value->color()) << qPrintable(path);
    }
    QQmlExpression press(qmlContext(item), item, QStringLiteral("DS.Motion.press.duration"));
    EXPECT_EQ(press.evaluate().toInt(), 100);
}

TEST(DesignTokens, ValuesAsStated)
{
    struct Case { DS::Rgba token; QColor expected; };
    const Case cases[] = {
        {DS::Ink::secondary, QColor::fromRgbF(1, 1, 1, 0.62f)},
        {DS::Accent::attention, QColor::fromRgbF(1.0f, 0.69f, 0.25f)},
        {DS::N::dotIdle, QColor(97, 97, 97)},
        {DS::N::timer, QColor(255, 139, 0)},
        {DS::N::join, QColor::fromRgbF(23 / 255.f, 210 / 255.f, 85 / 255.f, 0.95f)},
        {DS::N::thinking, QColor(60, 34, 232)},
    };
    // Both sides are compared as 8 bit channels, so an alpha of 0.62 only has to round to the same
    // 158.
    for (const Case& c : cases)
        EXPECT_EQ(c.token.color().rgba(), c.expected.rgba()) << qPrintable(c.expected.name(QColor::HexArgb));
}

TEST(DesignTokens, ColourHelpers)
{
    // Halfway from 0 to 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(DesignTokens::mix(Qt::black, Qt::white, 0.5).red(), 128);
    // An amount above 1 is held at 1 and gives the second colour.
    EXPECT_EQ(DesignTokens::mix(Qt::black, Qt::white, 2.0), QColor(Qt::white));
    // The amount is added to each colour channel and capped: 0.5 becomes 0.56, 0.98 would pass 1
    // and stops there. Alpha stays as it was.
    const QColor bright = DesignTokens::brightened(QColor::fromRgbF(0.5f, 0.98f, 0.0f, 0.5f), 0.06);
    EXPECT_NEAR(bright.redF(), 0.56, 1e-3);
    EXPECT_EQ(bright.greenF(), 1.0f);
    EXPECT_NEAR(bright.alphaF(), 0.5, 1e-3);
    // The factor scales the alpha the token already has instead of replacing it; otherwise the
    // result would be 0.5.
    EXPECT_NEAR(DesignTokens::withOpacity(DS::N::chip.color(), 0.5).alphaF(), 0.06, 1e-3);
}

TEST(AgentPhase, TableOfPhases)
{
    struct Case { const char* raw; AgentPhase phase; const char* label; bool animated; QColor color; };
    // Thinking and done share one colour, so the label and the animation are what tell them apart.
    const Case cases[] = {
        {"thinking", AgentPhase::thinking, "Thinking", true, QColor::fromRgbF(0.3f, 0.9f, 0.45f)},
        {"reading", AgentPhase::reading, "Reading", true, QColor::fromRgbF(1.0f, 0.36f, 0.36f)},
        {"writing", AgentPhase::writing, "Writing", true, QColor::fromRgbF(0.36f, 0.62f, 1.0f)},
        {"running", AgentPhase::running, "Running", true, QColor::fromRgbF(1.0f, 0.78f, 0.28f)},
        {"waiting", AgentPhase::waiting, "Needs input", true, DS::Accent::attention.color()},
        {"done", AgentPhase::done, "Finished", false, QColor::fromRgbF(0.3f, 0.9f, 0.45f)},
        {"idle", AgentPhase::idle, "Idle", false, QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        const auto phase = AgentPhases::fromString(QString::fromLatin1(c.raw));
        // Stops the test before the empty result would be read below.
        ASSERT_TRUE(phase) << c.raw;
        EXPECT_EQ(*phase, c.phase);
        EXPECT_EQ(AgentPhases::toString(c.phase), QLatin1String(c.raw));
        EXPECT_EQ(AgentPhases::label(c.phase), QString::fromUtf8(c.label));
        EXPECT_EQ(AgentPhases::animated(c.phase), c.animated) << c.raw;
        EXPECT_EQ(AgentPhases::color(c.phase).rgba(), c.color.rgba()) << c.raw;
    }
}

TEST(AgentPhase, UnknownOrMiscasedRawValueGivesNone)
{
    // The match is exact: other letter case, an empty string and an unknown word all give no
    // phase, and the label is then empty rather than a fallback text.
    for (const char* raw : {"Thinking", "WAITING", "", "paused"}) {
        EXPECT_FALSE(AgentPhases::fromString(QString::fromLatin1(raw))) << raw;
        EXPECT_FALSE(AgentPhaseInfo::isPhase(QString::fromLatin1(raw))) << raw;
        EXPECT_EQ(AgentPhaseInfo::label(QString::fromLatin1(raw)), QString());
    }
    EXPECT_EQ(AgentPhaseInfo::label(QStringLiteral("waiting")), QStringLiteral("Needs input"));
}

} // namespace
