#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The two circles of ProgressRing: the track (colour at 0.22, butt ends) and the arc from the
/// top, clockwise, over Indicators::ringFraction(progress) of the circle (round ends). The
/// circle is inset by half the line width so the stroke stays inside the item.
class ProgressRingShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit ProgressRingShape(QQuickItem* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    void paint(QPainter* painter) override;

    static constexpr double kTrackOpacity = 0.22;

signals:
    void progressChanged();
    void colorChanged();
    void lineWidthChanged();

private:
    double m_progress = 0.0;
    QColor m_color = Qt::white;
    double m_lineWidth = 2.0;
};
