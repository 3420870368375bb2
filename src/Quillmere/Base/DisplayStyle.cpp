/*
 * Converts display styles to and from their stored strings. fromString searches allCases through
 * toString, so a style missing from that list could be written but not read back.
 */
#include "Base/DisplayStyle.h"

namespace DisplayStyles {

const QList<DisplayStyle>& allCases()
{
    static const QList<DisplayStyle> cases{DisplayStyle::auto_, DisplayStyle::notch, DisplayStyle::pill};
    return cases;
}

QString toString(DisplayStyle style)
{
    switch (style) {
    case DisplayStyle::auto_:
        return QStringLiteral("auto");
    case DisplayStyle::notch:
        return QStringLiteral("notch");
    case DisplayStyle::pill:
        return QStringLiteral("pill");
    }
    return {};
}

// Matching is exact and case-sensitive, so "Notch" gives nothing.
std::optional<DisplayStyle> fromString(const QString& raw)
{
    for (DisplayStyle style : allCases()) {
        if (toString(style) == raw)
            return style;
    }
    return std::nullopt;
}

} // namespace DisplayStyles
