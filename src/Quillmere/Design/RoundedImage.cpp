/*
 * Paints an image, or a plain fill when there is none, inside a rounded outline, then an optional
 * border on top. The setters skip equal values and otherwise signal and request a repaint. paint()
 * keeps nothing between calls, so the crop follows the item's current size.
 */
#include "Design/RoundedImage.h"

#include <QPainter>
#include <QPainterPath>

RoundedImage::RoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setImage(const QImage& value)
{
    // QImage compares pixels, so an equal copy from another source causes no signal or repaint.
    if (m_image == value)
        return;
    m_image = value;
    emit imageChanged();
    update();
}

void RoundedImage::setRadius(double value)
{
    if (qFuzzyCompare(m_radius, value))
        return;
    m_radius = value;
    emit lookChanged();
    update();
}

void RoundedImage::setFill(const QColor& value)
{
    if (m_fill == value)
        return;
    m_fill = value;
    emit lookChanged();
    update();
}

void RoundedImage::setBorderColor(const QColor& value)
{
    if (m_borderColor == value)
        return;
    m_borderColor = value;
    emit lookChanged();
    update();
}

void RoundedImage::setBorderWidth(double value)
{
    if (qFuzzyCompare(m_borderWidth, value))
        return;
    m_borderWidth = value;
    emit lookChanged();
    update();
}

void RoundedImage::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(bounds, m_radius, m_radius);
    painter->setClipPath(outline);
    if (m_image.isNull()) {
        painter->fillRect(bounds, m_fill);
    } else {
        // Fill: scale until both sides are covered, then centre the overflow.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 × 100 image in a 50 × 50 item scales to 100 × 50 and starts at x = −25; the clip
        // cuts 25 off each side.
        const QRectF target((bounds.width() - scaled.width()) / 2, (bounds.height() - scaled.height()) / 2,
                            scaled.width(), scaled.height());
        painter->drawImage(target, m_image);
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        const double half = m_borderWidth / 2;
        painter->setClipping(false);
        painter->setPen(QPen(m_borderColor, m_borderWidth));
        painter->setBrush(Qt::NoBrush);
        // The stroke is centred on its path, so moving in by half its width puts its outer edge on
        // the outline. The radius shrinks by the same half to keep the curves parallel: radius 10
        // with width 2 is drawn at 9.
        painter->drawRoundedRect(bounds.adjusted(half, half, -half, -half), m_radius - half, m_radius - half);
    }
}
