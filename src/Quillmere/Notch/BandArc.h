#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// A circle stroked from twelve o'clock clockwise over `fraction` of its length (1 draws the
/// whole circle). The stroke straddles the circle that fits the item less `inset` on every
/// side, so callers give the item half a line of room around the circle they mean.
class BandArc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(bool roundCap READ roundCap WRITE setRoundCap NOTIFY changed)
    Q_PROPERTY(double inset READ inset WRITE setInset NOTIFY changed)

public:
    explicit BandArc(QQuickItem* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor& value);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double value);
    bool roundCap() const { return m_roundCap; }
    void setRoundCap(bool value);
    double inset() const { return m_inset; }
    void setInset(double value);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double m_fraction = 1.0;
    QColor m_color = Qt::white;
    double m_lineWidth = 2.0;
    bool m_roundCap = false;
    double m_inset = 1.0;
};
