#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <span>

/// The named colours and motion of every page and panel. Fixed values: none follows the
/// system's light or dark appearance.
namespace DS {

/// An sRGB colour as the tokens state it (components 0 to 1).
struct Rgba {
    double r, g, b, a = 1.0;
    QColor color() const { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
};

constexpr Rgba white(double opacity)
{
    return {1.0, 1.0, 1.0, opacity};
}
constexpr Rgba grey(int level)
{
    return {level / 255.0, level / 255.0, level / 255.0, 1.0};
}

namespace Ink {
inline constexpr Rgba secondary = white(0.62);
inline constexpr Rgba tertiary = white(0.40);
} // namespace Ink

namespace Accent {
inline constexpr Rgba attention{1.0, 0.69, 0.25};
} // namespace Accent

namespace N {
inline constexpr Rgba label = grey(158);
inline constexpr Rgba dotIdle = grey(97);
inline constexpr Rgba muted = white(0.48);
inline constexpr Rgba time = white(0.47);
inline constexpr Rgba card = white(0.08);
inline constexpr Rgba chip = white(0.12);
inline constexpr Rgba track = white(0.16);
inline constexpr Rgba chipText = grey(239);
inline constexpr Rgba timer{1.0, 139 / 255.0, 0.0};
inline constexpr Rgba timerFill{30 / 255.0, 16 / 255.0, 0.0};
inline constexpr Rgba destructive{1.0, 0.0, 0.0};
inline constexpr Rgba destructiveFill{30 / 255.0, 0.0, 0.0};
inline constexpr Rgba today{1.0, 9 / 255.0, 9 / 255.0};
inline constexpr Rgba join{23 / 255.0, 210 / 255.0, 85 / 255.0, 0.95};
inline constexpr Rgba airdrop{0.0, 100 / 255.0, 1.0};
inline constexpr Rgba highlight{77 / 255.0, 163 / 255.0, 1.0};
inline constexpr Rgba tile = grey(118);
inline constexpr Rgba thinking{60 / 255.0, 34 / 255.0, 232 / 255.0};
} // namespace N

namespace Motion {
/// Press feedback of buttons: an ease-out of 0.1 s.
inline constexpr double pressDuration = 0.1;
} // namespace Motion

/// One colour token for the QML side: group, name and the constant above.
struct ColorToken {
    const char* group;
    const char* name;
    const Rgba* value;
};

/// Every colour token, in the order of the groups.
std::span<const ColorToken> colorTokens();

} // namespace DS

/// The design tokens as the QML singleton `DS`: DS.Ink.secondary, DS.N.muted,
/// DS.Motion.press.duration (ms) and DS.Motion.press.bezier (for easing.bezierCurve).
class DesignTokens : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DS)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap Ink READ ink CONSTANT)
    Q_PROPERTY(QVariantMap Accent READ accent CONSTANT)
    Q_PROPERTY(QVariantMap N READ neutral CONSTANT)
    Q_PROPERTY(QVariantMap Motion READ motion CONSTANT)

public:
    explicit DesignTokens(QObject* parent = nullptr);

    QVariantMap ink() const { return m_groups.value(QStringLiteral("Ink")).toMap(); }
    QVariantMap accent() const { return m_groups.value(QStringLiteral("Accent")).toMap(); }
    QVariantMap neutral() const { return m_groups.value(QStringLiteral("N")).toMap(); }
    QVariantMap motion() const;

    /// a blended toward b by t (0 gives a, 1 gives b), component-wise in sRGB with alpha.
    Q_INVOKABLE static QColor mix(const QColor& a, const QColor& b, double t);
    /// The colour with each RGB component raised by amount (clamped to 1); alpha kept.
    Q_INVOKABLE static QColor brightened(const QColor& color, double amount);
    /// The colour at the given opacity (its own alpha multiplied).
    Q_INVOKABLE static QColor withOpacity(const QColor& color, double opacity);

private:
    QVariantMap m_groups;
};
