#pragma once

#include "Features/Timers/NotchTimer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TimerStore;

/// What the timers page shows, from the store: the face ("ringing", "running" or "setup"),
/// the timer on it with its texts, and the buttons' actions on that timer. Follows every tick.
class TimersPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TimerStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString face READ face NOTIFY changed)
    /// The id of the timer shown; changes when another timer takes the face.
    Q_PROPERTY(QString timerId READ timerId NOTIFY changed)
    /// The running face's label line ("Tea +1"), or the ringing face's label ("Timer").
    Q_PROPERTY(QString label READ label NOTIFY changed)
    /// The shown timer's time left as a clock text, and its whole seconds.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseHelp READ pauseHelp NOTIFY changed)
    Q_PROPERTY(QString restartHelp READ restartHelp NOTIFY changed)

public:
    explicit TimersPageModel(QObject* parent = nullptr);

    TimerStore* store() const { return m_store; }
    void setStore(TimerStore* store);

    QString face() const { return m_face; }
    QString timerId() const;
    QString label() const { return m_label; }
    QString remainingText() const;
    int remainingSeconds() const;
    bool paused() const { return m_timer && m_timer->pausedRemaining.has_value(); }
    QString pauseSymbol() const;
    QString pauseHelp() const;
    QString restartHelp() const;

    /// The running face's buttons.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void togglePause();
    /// The ringing face's buttons.
    Q_INVOKABLE void restart();
    Q_INVOKABLE void stopRinging();
    /// The setup face's start chip.
    Q_INVOKABLE void start(int seconds);

signals:
    void storeChanged();
    void changed();

private:
    void update();

    QPointer<TimerStore> m_store;
    QString m_face = QStringLiteral("setup");
    std::optional<NotchTimer> m_timer;
    double m_remaining = 0;
    QString m_label;
};
