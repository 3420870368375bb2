/*
 * Paints a progress ring as a full faint circle with an arc over it. The setters ignore an equal
 * value; otherwise they store it, signal and request a repaint, and paint() works everything out
 * again from the stored values.
 */
#include "Design/ProgressRingShape.h"

#include "Design/Design.h"
#include "Design/Indicators.h"

#include <QPainter>
#include <QPainterPath>

ProgressRingShape::ProgressRingShape(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ProgressRingShape::setProgress(double progress)
{
    // Stored as given; the limits are applied only in paint(), through ringFraction().
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void ProgressRingShape::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void ProgressRingShape::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    emit lineWidthChanged();
    update();
}

void ProgressRingShape::paint(QPainter* painter)
{
    // The pen is centred on its path: a 20-wide item with line width 2 gets a circle 18 wide.
    const double inset = m_lineWidth / 2.0;
    const QRectF circle = boundingRect().adjusted(inset, inset, -inset, -inset);
    if (circle.width() <= 0 || circle.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);

    QPen track(DesignTokens::withOpacity(m_color, kTrackOpacity), m_lineWidth, Qt::SolidLine, Qt::FlatCap,
               Qt::MiterJoin);
    track.setMiterLimit(10);
    painter->setPen(track);
    painter->drawEllipse(circle);

    // Qt's angles run counter-clockwise from 3 o'clock: start at 90° and sweep negative.
    const double sweep = -360.0 * Indicators::ringFraction(m_progress);
    // A progress of 0.25 sweeps −90°, ending at 3 o'clock; 0 still sweeps −0.36°, which the round
    // caps show as a dot.
    QPainterPath arc;
    arc.arcMoveTo(circle, 90.0);
    arc.arcTo(circle, 90.0, sweep);
    painter->setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(arc);
}
