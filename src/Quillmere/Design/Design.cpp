/*
 * Hands the design constants to QML and does small colour calculations. DesignTokens copies the
 * colour table into nested maps, group first and then name, once in its constructor, while motion
 * builds its map anew on each call. The colour helpers use none of those maps and return new
 * colours.
 */
#include "Design/Design.h"

#include <algorithm>
#include <array>

namespace DS {

namespace {
// Entries hold the addresses of the colours; color() is first called on them when a DesignTokens
// is built.
const std::array kColorTokens{
    ColorToken{"Ink", "secondary", &Ink::secondary},
    ColorToken{"Ink", "tertiary", &Ink::tertiary},
    ColorToken{"Accent", "attention", &Accent::attention},
    ColorToken{"N", "label", &N::label},
    ColorToken{"N", "dotIdle", &N::dotIdle},
    ColorToken{"N", "muted", &N::muted},
    ColorToken{"N", "time", &N::time},
    ColorToken{"N", "card", &N::card},
    ColorToken{"N", "chip", &N::chip},
    ColorToken{"N", "track", &N::track},
    ColorToken{"N", "chipText", &N::chipText},
    ColorToken{"N", "timer", &N::timer},
    ColorToken{"N", "timerFill", &N::timerFill},
    ColorToken{"N", "destructive", &N::destructive},
    ColorToken{"N", "destructiveFill", &N::destructiveFill},
    ColorToken{"N", "today", &N::today},
    ColorToken{"N", "join", &N::join},
    ColorToken{"N", "airdrop", &N::airdrop},
    ColorToken{"N", "highlight", &N::highlight},
    ColorToken{"N", "tile", &N::tile},
    ColorToken{"N", "thinking", &N::thinking},
};
} // namespace

std::span<const ColorToken> colorTokens()
{
    return kColorTokens;
}

} // namespace DS

DesignTokens::DesignTokens(QObject* parent) : QObject(parent)
{
    for (const auto& token : DS::colorTokens()) {
        const QString group = QString::fromLatin1(token.group);
        // The inner map comes out of the QVariant as a copy, so it must be put back after the
        // insert or the new colour would be lost.
        QVariantMap values = m_groups.value(group).toMap();
        values.insert(QString::fromLatin1(token.name), token.value->color());
        m_groups.insert(group, values);
    }
}

QVariantMap DesignTokens::motion() const
{
    // The standard ease-out is the cubic bezier (0, 0, 0.58, 1); QML wants the control points
    // followed by the end point.
    const QVariantMap press{
        {QStringLiteral("duration"), int(DS::Motion::pressDuration * 1000)},
        {QStringLiteral("bezier"), QVariantList{0.0, 0.0, 0.58, 1.0, 1.0, 1.0}},
    };
    return {{QStringLiteral("press"), press}};
}

QColor DesignTokens::mix(const QColor& a, const QColor& b, double t)
{
    const double u = std::clamp(t, 0.0, 1.0);
    // With t = 0.25, channels 0.2 and 0.6 give 0.2 + 0.4 × 0.25 = 0.3. Alpha is mixed the same
    // way, and a t beyond 0 to 1 gives one of the end colours.
    auto lerp = [u](float x, float y) { return float(x + (y - x) * u); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

QColor DesignTokens::brightened(const QColor& color, double amount)
{
    // Adds the same amount to red, green and blue and leaves alpha alone: 0.9 raised by 0.2 stops
    // at 1.0, and a negative amount darkens.
    auto up = [amount](float c) { return float(std::clamp(c + amount, 0.0, 1.0)); };
    return QColor::fromRgbF(up(color.redF()), up(color.greenF()), up(color.blueF()), color.alphaF());
}

QColor DesignTokens::withOpacity(const QColor& color, double opacity)
{
    QColor c = color;
    // Opacity scales the alpha already there: 0.5 applied to a half-transparent colour gives 0.25.
    c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return c;
}
