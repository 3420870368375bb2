#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The numbers and colours of the shared button styles and of EmptyState, and the text styles
/// they name (sizes in points). QML reads the groups: ButtonStyles.pill.minHeight.
class ButtonStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap pressable READ pressable CONSTANT)
    Q_PROPERTY(QVariantMap pill READ pill CONSTANT)
    Q_PROPERTY(QVariantMap glyphCircle READ glyphCircle CONSTANT)
    Q_PROPERTY(QVariantMap chip READ chip CONSTANT)
    Q_PROPERTY(QVariantMap text READ text CONSTANT)

public:
    using QObject::QObject;

    static QVariantMap pressable();
    static QVariantMap pill();
    static QVariantMap glyphCircle();
    static QVariantMap chip();
    static QVariantMap text();

    /// PillButtonStyle's text: black when prominent, else the tint.
    Q_INVOKABLE static QColor pillTextColor(const QColor& tint, bool prominent);
    /// PillButtonStyle's capsule: the tint when prominent, else the tint at 14 %.
    Q_INVOKABLE static QColor pillFill(const QColor& tint, bool prominent);
    /// A colour as GlyphCircleStyle and SmallChipStyle show it: brightness raised by 0.06 while
    /// pressed. `pressed` runs from 0 (released) to 1 (pressed), so the press animation can
    /// carry the change.
    Q_INVOKABLE static QColor pressedColor(const QColor& color, double pressed);

    static constexpr double kPressableScale = 0.9;
    static constexpr double kPressableOpacity = 0.7;
    static constexpr double kPillPadding = 12;
    static constexpr double kPillMinHeight = 26;
    static constexpr double kPillScale = 0.96;
    static constexpr double kPillOpacity = 0.85;
    static constexpr double kPillFillOpacity = 0.14;
    static constexpr double kGlyphCircleScale = 0.92;
    static constexpr double kChipHeight = 32;
    static constexpr double kChipPadding = 12;
    static constexpr double kChipFontSize = 14;
    static constexpr double kChipTracking = -0.42;
    static constexpr double kChipScale = 0.95;
    static constexpr double kPressedBrightness = 0.06;
    // The system's text styles at their default sizes.
    static constexpr double kTitle2Size = 17;
    static constexpr double kHeadlineSize = 13;
    static constexpr double kSubheadlineSize = 11;
    static constexpr double kCalloutSize = 12;
};
