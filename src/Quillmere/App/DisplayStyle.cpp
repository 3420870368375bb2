/*
 * Lists the display styles and converts them to and from their text names.
 */
#include "App/DisplayStyle.h"

namespace DisplayStyles {

const QList<DisplayStyle>& allCases()
{
    static const QList<DisplayStyle> cases{DisplayStyle::Auto, DisplayStyle::Notch, DisplayStyle::Pill};
    return cases;
}

QString toString(DisplayStyle style)
{
    switch (style) {
    case DisplayStyle::Auto: return QStringLiteral("auto");
    case DisplayStyle::Notch: return QStringLiteral("notch");
    case DisplayStyle::Pill: return QStringLiteral("pill");
    }
    // Reached only by a value outside the enumeration; it yields a null string.
    return {};
}

std::optional<DisplayStyle> fromString(const QString& raw)
{
    // Searching through toString() keeps the spellings in one place, but a style absent from
    // allCases() cannot be read back. Case matters: "Auto" gives nothing.
    for (DisplayStyle style : allCases()) {
        if (toString(style) == raw)
            return style;
    }
    return std::nullopt;
}

} // namespace DisplayStyles
