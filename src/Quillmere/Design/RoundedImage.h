#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// An image filling the item with its aspect ratio kept (the excess cropped), clipped to a
/// rounded rectangle, over a plain fill that shows while there is no image, with an optional
/// border inside the same outline.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY lookChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY lookChanged)

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& value);
    /// QML side: a QImage, or null / undefined for none.
    QVariant imageValue() const { return m_image.isNull() ? QVariant() : QVariant(m_image); }
    void setImageValue(const QVariant& value) { setImage(value.value<QImage>()); }
    bool hasImage() const { return !m_image.isNull(); }
    double radius() const { return m_radius; }
    void setRadius(double value);
    QColor fill() const { return m_fill; }
    void setFill(const QColor& value);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& value);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double value);

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void lookChanged();

private:
    QImage m_image;
    double m_radius = 0;
    QColor m_fill = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
};
