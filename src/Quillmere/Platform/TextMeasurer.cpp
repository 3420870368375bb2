#include "Platform/TextMeasurer.h"

#include <QFontMetricsF>

namespace Platform {

QFont QtTextMeasurer::font(const TextStyle& style)
{
    QFont font(family());
    // Sizes are in logical pixels, the unit every view of the band is laid out in.
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setWeight(style.weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.kerning);
    font.setKerning(true);
    return font;
}

QString TextMeasurer::evenDigits(const QString& text)
{
    // Every digit measured as a zero gives texts of the same shape the same width, so a
    // countdown does not jitter.
    QString measured = text;
    for (QChar& c : measured) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    return measured;
}

double QtTextMeasurer::width(const QString& text, const TextStyle& style) const
{
    return QFontMetricsF(font(style)).horizontalAdvance(style.monospacedDigits ? evenDigits(text) : text);
}

} // namespace Platform
