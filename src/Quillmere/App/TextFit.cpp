#include "App/TextFit.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {
const QChar kEllipsis(0x2026);
// Qt Quick may place glyphs a fraction of a point differently from a plain layout.
constexpr double kSlack = 0.5;

// Start and end kept around the ellipsis, `kept` characters in all, never splitting a
// surrogate pair.
QString cut(const QString& text, qsizetype kept)
{
    qsizetype head = (kept + 1) / 2;
    qsizetype tail = kept - head;
    if (head > 0 && head < text.size() && text.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tailStart = text.size() - tail;
    if (tail > 0 && tailStart > 0 && text.at(tailStart).isLowSurrogate())
        ++tailStart;
    return text.left(head) + kEllipsis + text.mid(tailStart);
}
} // namespace

int TextFit::lineCount(const QString& text, const QFont& font, double width)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString TextFit::elideMiddle(const QString& text, const QFont& font, double width, int maxLines)
{
    if (width <= 0 || maxLines < 1)
        return text;
    const double room = std::max(width - kSlack, 1.0);
    const auto fits = [&](const QString& t) { return lineCount(t, font, room) <= maxLines; };
    if (fits(text))
        return text;
    // The most characters kept that still fit; fewer kept never takes more lines.
    qsizetype low = 0, high = text.size() - 1;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(cut(text, mid)))
            low = mid;
        else
            high = mid - 1;
    }
    return cut(text, low);
}
