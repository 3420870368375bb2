#include "Design/ShimmerBand.h"

#include "Design/AnimationTicker.h"
#include "Design/Indicators.h"
#include "Platform/QmlInstances.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

ShimmerBand::ShimmerBand(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::visibleChanged, this, &ShimmerBand::updateTicker);
}

ShimmerBand::~ShimmerBand()
{
    m_ticker.cancel();
}

void ShimmerBand::classBegin()
{
    QQuickPaintedItem::classBegin();
    m_clock = Platform::QmlInstances::of<Platform::Clock>(this);
}

void ShimmerBand::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    update();
}

void ShimmerBand::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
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
    m_ticker.cancel();
    m_ticker = {};
    if (!m_running || !m_clock || !isVisible())
        return;
    refreshPhase();
    m_ticker = AnimationTicker::of(*m_clock).subscribe(this, [this] { refreshPhase(); });
}

void ShimmerBand::refreshPhase()
{
    const double phase = Indicators::shimmerPhase(m_clock->now());
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
    update();
}

void ShimmerBand::paint(QPainter* painter)
{
    if (m_text.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    const double w = metrics.horizontalAdvance(m_text);
    const double left = Indicators::shimmerOffset(w, m_phase);
    const double band = w * Indicators::kShimmerBandWidth;

    // The text sits where QML's Text puts it: centred in the item, baseline at the ascent.
    const double x = (width() - w) / 2.0;
    QLinearGradient gradient(QPointF(x + left, 0), QPointF(x + left + band, 0));
    gradient.setColorAt(0.0, QColor(255, 255, 255, 0));
    gradient.setColorAt(0.5, QColor(255, 255, 255, 255));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(m_font);
    painter->setPen(QPen(QBrush(gradient), 0));
    painter->drawText(QPointF(x, (height() - metrics.height()) / 2.0 + metrics.ascent()), m_text);
}
