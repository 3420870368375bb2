#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// Fills its bounds with the notch outline; the root view animates the two radii.
class NotchShapeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit NotchShapeItem(QQuickItem* parent = nullptr);

    double topRadius() const { return m_topRadius; }
    void setTopRadius(double value);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor& value);

    void paint(QPainter* painter) override;

signals:
    void topRadiusChanged();
    void bottomRadiusChanged();
    void colorChanged();

private:
    double m_topRadius = 0;
    double m_bottomRadius = 0;
    QColor m_color = Qt::black;
};
