/*
 * Turns text changes into per-character cells that a view can roll. The text and key setters only
 * store their value and call schedule(), which queues one commit() for the current turn of the
 * event loop; commit() then compares with what is on show and chooses between a roll and a plain
 * swap. Both ways, and a font change, go through diff() for the cells and show() for their widths.
 */
#include "Design/NumericRoll.h"

#include "Platform/TextMeasurer.h"

#include <QFontMetricsF>

#include <algorithm>

NumericRoll::NumericRoll(QObject* parent) : QObject(parent)
{
}

void NumericRoll::setText(const QString& value)
{
    if (m_text == value)
        return;
    m_text = value;
    emit textChanged();
    schedule();
}

void NumericRoll::setKey(const QVariant& value)
{
    if (m_key == value)
        return;
    m_key = value;
    emit keyChanged();
    schedule();
}

void NumericRoll::setCountsDown(bool value)
{
    if (m_countsDown == value)
        return;
    m_countsDown = value;
    emit countsDownChanged();
}

void NumericRoll::setFont(const QFont& value)
{
    if (m_font == value)
        return;
    m_font = value;
    emit fontChanged();
    // Comparing the shown text with itself leaves no cell marked as changed, so a new font only
    // measures again and starts no roll.
    show(diff(m_shownText, m_shownText));
}

QVariantList NumericRoll::cellValues() const
{
    QVariantList list;
    list.reserve(m_cells.size());
    for (const NumericCell& cell : m_cells)
        list.append(QVariant::fromValue(cell));
    return list;
}

QList<NumericCell> NumericRoll::diff(const QString& from, const QString& to)
{
    const qsizetype places = std::max(from.size(), to.size());
    QList<NumericCell> cells;
    cells.reserve(places);
    for (qsizetype i = 0; i < places; ++i) {
        // Place i counted from the leading end of the longer text; the shorter one is
        // right-aligned against it.
        const qsizetype inFrom = i - (places - from.size());
        // One of the two offsets is always i itself; a negative one means that text has no
        // character here. From "10" to "9", place 0 has '1' leaving with an empty glyph and place
        // 1 has '0' becoming '9'.
        const qsizetype inTo = i - (places - to.size());
        NumericCell cell;
        if (inFrom >= 0)
            cell.previous = from.at(inFrom);
        if (inTo >= 0)
            cell.glyph = to.at(inTo);
        cell.changed = cell.glyph != cell.previous;
        cells.append(cell);
    }
    return cells;
}

void NumericRoll::schedule()
{
    if (!m_shown) {
        // The first text shows at once, without a roll.
        m_shown = true;
        m_shownText = m_text;
        m_shownKey = m_key;
        show(diff(m_text, m_text));
    }
    // The first text also gets a commit, which records a key that arrives later in the same turn.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &NumericRoll::commit, Qt::QueuedConnection);
}

void NumericRoll::commit()
{
    m_pending = false;
    const bool keyMoved = !m_key.isValid() || m_key != m_shownKey;
    const QString from = m_shownText;
    // Stored even when the text is unchanged: that key change is then used up, and a later change
    // of the text alone does not roll.
    m_shownKey = m_key;
    if (from == m_text)
        return;
    m_shownText = m_text;
    if (!keyMoved) {
        show(diff(m_text, m_text));
        return;
    }
    show(diff(from, m_text));
    // Raised after show(), so whoever handles rolled() already finds the new cells.
    ++m_generation;
    emit rolled();
}

void NumericRoll::show(QList<NumericCell> cells)
{
    const QFontMetricsF metrics(m_font);
    const auto measure = [&](const QString& glyph) {
        return glyph.isEmpty() ? 0.0 : metrics.horizontalAdvance(Platform::TextMeasurer::evenDigits(glyph));
    };
    for (NumericCell& cell : cells) {
        cell.width = measure(cell.glyph);
        cell.previousWidth = cell.changed ? measure(cell.previous) : cell.width;
    }
    m_cells = std::move(cells);
    // Measured from m_shownText, not from the cells, so callers must set m_shownText before
    // calling show().
    m_width = measure(m_shownText);
    emit cellsChanged();
}
