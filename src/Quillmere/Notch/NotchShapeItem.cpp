#include "Notch/NotchShapeItem.h"

#include "Notch/NotchShape.h"

#include <QPainter>

NotchShapeItem::NotchShapeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void NotchShapeItem::setTopRadius(double value)
{
    if (m_topRadius == value)
        return;
    m_topRadius = value;
    emit topRadiusChanged();
    update();
}

void NotchShapeItem::setBottomRadius(double value)
{
    if (m_bottomRadius == value)
        return;
    m_bottomRadius = value;
    emit bottomRadiusChanged();
    update();
}

void NotchShapeItem::setColor(const QColor& value)
{
    if (m_color == value)
        return;
    m_color = value;
    emit colorChanged();
    update();
}

void NotchShapeItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(NotchShape{m_topRadius, m_bottomRadius}.path(QRectF(0, 0, width(), height())), m_color);
}
