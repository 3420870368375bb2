/*
 * Paints a list of values as a line over a tinted area. Each setter stores a changed value,
 * signals it and asks for a repaint; paint() then scales the values to the item's current size.
 */
#include "Features/Stats/Sparkline.h"

#include "NotchCore/StatsSampler.h"

#include <QPainter>
#include <QPainterPath>

Sparkline::Sparkline(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void Sparkline::setValues(const QList<double>& values)
{
    // Equal values cause neither a signal nor a repaint.
    if (values == m_values)
        return;
    m_values = values;
    emit valuesChanged();
    update();
}

void Sparkline::setMaxValue(double value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    emit maxValueChanged();
    update();
}

void Sparkline::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void Sparkline::paint(QPainter* painter)
{
    if (m_values.isEmpty())
        return;
    const double w = width(), h = height();
    const std::deque<double> values(m_values.begin(), m_values.end());
    const std::vector<NotchCore::Point> points = NotchCore::sparklinePoints(values, m_maxValue, w, h);
    if (points.empty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);

    // The outline starts and ends on the bottom edge. Points (10,5) and (20,8) at height 30 give
    // (10,30), (10,5), (20,8), (20,30).
    QPainterPath area(QPointF(points.front().x, h));
    for (const NotchCore::Point& p : points)
        area.lineTo(p.x, p.y);
    area.lineTo(points.back().x, h);
    area.closeSubpath();
    QColor fill = m_color;
    // Scales the colour's own opacity: 0.5 becomes 0.09.
    fill.setAlphaF(float(fill.alphaF() * kFillOpacity));
    painter->fillPath(area, fill);

    // A single point makes no line.
    if (points.size() < 2)
        return;
    QPainterPath line(QPointF(points.front().x, points.front().y));
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i].x, points[i].y);
    QPen pen(m_color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->strokePath(line, pen);
}
