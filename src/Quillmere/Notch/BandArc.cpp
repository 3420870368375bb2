/*
 * Draws one stroked arc or a full circle as a Qt Quick item. A setter given a new value stores it,
 * emits the shared `changed` signal so bindings read it again, and calls `update`, which schedules
 * the `paint` that reads the stored fields. The fraction is stored as given and limited to 0 to 1
 * when painting.
 */
#include "Notch/BandArc.h"

#include <QPainter>

#include <algorithm>

BandArc::BandArc(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BandArc::setFraction(double value)
{
    if (qFuzzyCompare(m_fraction, value))
        return;
    m_fraction = value;
    emit changed();
    update();
}

void BandArc::setColor(const QColor& value)
{
    if (m_color == value)
        return;
    m_color = value;
    emit changed();
    update();
}

void BandArc::setLineWidth(double value)
{
    if (qFuzzyCompare(m_lineWidth, value))
        return;
    m_lineWidth = value;
    emit changed();
    update();
}

void BandArc::setRoundCap(bool value)
{
    if (m_roundCap == value)
        return;
    m_roundCap = value;
    emit changed();
    update();
}

void BandArc::setInset(double value)
{
    if (qFuzzyCompare(m_inset, value))
        return;
    m_inset = value;
    emit changed();
    update();
}

void BandArc::paint(QPainter* painter)
{
    const double fraction = std::clamp(m_fraction, 0.0, 1.0);
    if (fraction <= 0)
        return;
    const double side = std::min(width(), height()) - 2 * m_inset;
    if (side <= 0)
        return;
    // Centres the square in the item: 40 by 30 with an inset of 1 gives a side of 28 at (6, 1).
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(m_roundCap ? Qt::RoundCap : Qt::FlatCap);
    painter->setPen(pen);
    // A closed ellipse has no ends, so no cap shows at twelve o'clock.
    if (fraction >= 1) {
        painter->drawEllipse(circle);
        return;
    }
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degrees.
    painter->drawArc(circle, 90 * 16, -qRound(fraction * 360 * 16));
}
