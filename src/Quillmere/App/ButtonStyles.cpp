/*
 * Packs the header's style constants into maps that QML reads by key, and works out the button
 * colours that depend on a tint or on the press. It keeps no state, so the results follow from the
 * arguments alone.
 */
#include "App/ButtonStyles.h"

#include <algorithm>

#include "App/Design.h"

QVariantMap ButtonStyles::pressable()
{
    // The keys are the names QML looks up; a key renamed here reads as undefined there, without a
    // compile error.
    return {{QStringLiteral("scale"), kPressableScale}, {QStringLiteral("opacity"), kPressableOpacity}};
}

QVariantMap ButtonStyles::pill()
{
    // The font size is the callout size of text(), so changing that constant changes both.
    return {{QStringLiteral("padding"), kPillPadding},
            {QStringLiteral("minHeight"), kPillMinHeight},
            {QStringLiteral("scale"), kPillScale},
            {QStringLiteral("opacity"), kPillOpacity},
            {QStringLiteral("fontSize"), kCalloutSize}};
}

QVariantMap ButtonStyles::glyphCircle()
{
    return {{QStringLiteral("scale"), kGlyphCircleScale}};
}

QVariantMap ButtonStyles::chip()
{
    return {{QStringLiteral("height"), kChipHeight},
            {QStringLiteral("padding"), kChipPadding},
            {QStringLiteral("fontSize"), kChipFontSize},
            {QStringLiteral("tracking"), kChipTracking},
            {QStringLiteral("scale"), kChipScale}};
}

QVariantMap ButtonStyles::text()
{
    return {{QStringLiteral("font"), QStringLiteral("Inter")},
            {QStringLiteral("title2"), kTitle2Size},
            {QStringLiteral("headline"), kHeadlineSize},
            {QStringLiteral("subheadline"), kSubheadlineSize},
            {QStringLiteral("callout"), kCalloutSize}};
}

QColor ButtonStyles::pillTextColor(const QColor& tint, bool prominent)
{
    return prominent ? QColor(Qt::black) : tint;
}

QColor ButtonStyles::pillFill(const QColor& tint, bool prominent)
{
    return prominent ? tint : DesignTokens::withOpacity(tint, kPillFillOpacity);
}

QColor ButtonStyles::pressedColor(const QColor& color, double pressed)
{
    // The clamp keeps an animation that overshoots within range: 0.5 raises the brightness by
    // 0.03, while 1.2 gives the same 0.06 as 1.
    return DesignTokens::brightened(color, kPressedBrightness * std::clamp(pressed, 0.0, 1.0));
}
