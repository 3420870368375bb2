/*
 * Draws a line of text through a moving gradient, so that only the part under the band shows.
 * While the item is running, visible and has a clock, a ticker calls refreshPhase(), which derives
 * the phase from the clock and requests a repaint. paint() reuses glyphs shaped by layOut() until
 * the text or font changes, so a tick moves only the gradient.
 */
#include "Design/ShimmerBand.h"

#include "Design/AnimationTicker.h"
#include "Design/Indicators.h"
#include "Platform/QmlInstances.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <limits>

ShimmerBand::ShimmerBand(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::visibleChanged, this, &ShimmerBand::updateTicker);
}

ShimmerBand::~ShimmerBand()
{
    // The subscribed callback captures this, so it is cancelled before the item goes away.
    m_ticker.cancel();
}

void ShimmerBand::classBegin()
{
    QQuickPaintedItem::classBegin();
    // QML calls classBegin() before it assigns properties, so a running value set there already
    // finds the clock.
    m_clock = Platform::QmlInstances::of<Platform::Clock>(this);
}

void ShimmerBand::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_laidOut = false;
    emit textChanged();
    update();
}

void ShimmerBand::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_laidOut = false;
    emit fontChanged();
    update();
}

void ShimmerBand::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
    updateTicker();
}

void ShimmerBand::updateTicker()
{
    // Always starts from no subscription, so repeated calls never leave two, and a stopped or
    // hidden item gets no ticks.
    m_ticker.cancel();
    m_ticker = {};
    if (!m_running || !m_clock || !isVisible())
        return;
    // Catches up at once after a pause instead of showing the old phase until the first tick.
    refreshPhase();
    m_ticker = AnimationTicker::of(*m_clock).subscribe(this, [this] { refreshPhase(); });
}

void ShimmerBand::refreshPhase()
{
    // The phase counts from an instant: no need for the time zone that now() looks up.
    const double phase = Indicators::shimmerPhase(m_clock->nowUtc());
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
    update();
}

void ShimmerBand::layOut(QPaintDevice* device)
{
    if (m_laidOut)
        return;
    const QFontMetricsF metrics(m_font);
    m_textWidth = metrics.horizontalAdvance(m_text);
    m_textHeight = metrics.height();
    m_textAscent = metrics.ascent();
    QTextLayout layout(m_text, m_font, device);
    // One line from the left edge, read left to right, as drawText lays it out.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout.endLayout();
    // Glyph positions count from the top of the layout line, so paint() needs this ascent to find
    // their baseline.
    m_runsAscent = line.ascent();
    m_runs = layout.glyphRuns();
    m_laidOut = true;
}

void ShimmerBand::paint(QPainter* painter)
{
    if (m_text.isEmpty())
        return;
    layOut(painter->device());
    const double w = m_textWidth;
    const double left = Indicators::shimmerOffset(w, m_phase);
    const double band = w * Indicators::kShimmerBandWidth;

    // The text sits where QML's Text puts it: centred in the item, baseline at the ascent.
    const double x = (width() - w) / 2.0;
    // With an item 200 wide, text 100 wide and phase 0.5, x is 50 and left is 20: the band spans
    // 70 to 130 and is brightest at 100. Beyond its ends the gradient keeps its transparent end
    // colours, which hides the other glyphs.
    QLinearGradient gradient(QPointF(x + left, 0), QPointF(x + left + band, 0));
    gradient.setColorAt(0.0, QColor(255, 255, 255, 0));
    gradient.setColorAt(0.5, QColor(255, 255, 255, 255));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(m_font);
    painter->setPen(QPen(QBrush(gradient), 0));
    // The glyphs drawText would draw there, shaped once instead of on every frame.
    const QPointF origin(x, (height() - m_textHeight) / 2.0 + m_textAscent - m_runsAscent);
    for (const QGlyphRun& run : std::as_const(m_runs))
        painter->drawGlyphRun(origin, run);
}
