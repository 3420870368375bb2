#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// A repeating timer of the views on the program's clock (the engine's Platform::Clock), so
/// that a fake clock in tests drives it: `triggered` every `interval` seconds while
/// `running`, and once at once when it starts.
class ClockTimer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    explicit ClockTimer(QObject* parent = nullptr);

    double interval() const { return m_interval; }
    void setInterval(double seconds);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);

    void classBegin() override;
    void componentComplete() override;

signals:
    void intervalChanged();
    void runningChanged();
    void triggered();

private:
    void update();

    Platform::Clock* m_clock = nullptr;
    Platform::TimerHandle m_timer;
    double m_interval = 1;
    bool m_running = false;
    bool m_complete = false;
};
