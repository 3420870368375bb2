#pragma once

#include "Design/AnimationTicker.h"
#include "Platform/Clock.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The moving highlight of ShimmerText: the text in white, seen only through a band (clear,
/// white, clear) that sweeps across it once every 1 / 0.55 s. Redraws at most 30 times a
/// second on its clock's one animation ticker (the clock of its engine), and only while
/// `running` and visible.
class ShimmerBand : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double phase READ phase NOTIFY phaseChanged)

public:
    explicit ShimmerBand(QQuickItem* parent = nullptr);
    ~ShimmerBand() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    double phase() const { return m_phase; }
    /// Whether a redraw timeline exists now.
    bool isTicking() const { return m_ticker.isActive(); }

    void paint(QPainter* painter) override;
    void classBegin() override;

    static constexpr double kFrameInterval = AnimationTicker::kFrameInterval;

signals:
    void textChanged();
    void fontChanged();
    void runningChanged();
    void phaseChanged();

private:
    void updateTicker();
    void refreshPhase();
    /// Shapes the text once for every frame of the sweep; redone when the text or font changes.
    void layOut(QPaintDevice* device);

    QString m_text;
    QFont m_font;
    bool m_running = false;
    double m_phase = 0.0;
    QPointer<Platform::Clock> m_clock;
    Platform::TimerHandle m_ticker;

    // The shaped text, as drawText would place it at the origin of its baseline.
    bool m_laidOut = false;
    QList<QGlyphRun> m_runs;
    double m_runsAscent = 0;
    double m_textWidth = 0;
    double m_textHeight = 0;
    double m_textAscent = 0;
};
