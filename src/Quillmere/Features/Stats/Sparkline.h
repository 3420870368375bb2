#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// A history drawn as a line over a faint filled area: the newest value at the right edge,
/// 40 values spanning the width, `maxValue` at the top (NotchCore::sparklinePoints).
class Sparkline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue NOTIFY maxValueChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    /// Opacity of the area under the line.
    static constexpr double kFillOpacity = 0.18;
    static constexpr double kLineWidth = 1.5;

    explicit Sparkline(QQuickItem* parent = nullptr);

    QList<double> values() const { return m_values; }
    void setValues(const QList<double>& values);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void valuesChanged();
    void maxValueChanged();
    void colorChanged();

private:
    QList<double> m_values;
    double m_maxValue = 1.0;
    QColor m_color = Qt::white;
};
