#include "Platform/TextMeasurer.h"

#include <QFontMetricsF>

namespace Platform {

namespace {
TextMeasurer* g_measurer = nullptr;
}

TextMeasurer& TextMeasurer::instance()
{
    static QtTextMeasurer qt;
    return g_measurer ? *g_measurer : qt;
}

void TextMeasurer::setInstance(TextMeasurer* measurer)
{
    g_measurer = measurer;
}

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

double QtTextMeasurer::width(const QString& text, const TextStyle& style) const
{
    QString measured = text;
    if (style.monospacedDigits) {
        // Qt 6.4 cannot switch on tabular figures; measuring every digit as a zero gives
        // texts of the same shape the same width, so a countdown does not jitter.
        for (QChar& c : measured) {
            if (c.isDigit())
                c = QLatin1Char('0');
        }
    }
    return QFontMetricsF(font(style)).horizontalAdvance(measured);
}

} // namespace Platform
