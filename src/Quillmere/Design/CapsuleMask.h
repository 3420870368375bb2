#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

/// A hit area shaped as a capsule of width × height from the origin (a circle when they are
/// equal), for an item's containmentMask.
class CapsuleMask : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY sizeChanged)

public:
    using QObject::QObject;

    double width() const { return m_width; }
    void setWidth(double width);
    double height() const { return m_height; }
    void setHeight(double height);

    Q_INVOKABLE bool contains(const QPointF& point) const;

signals:
    void sizeChanged();

private:
    double m_width = 0.0;
    double m_height = 0.0;
};
