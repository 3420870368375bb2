#pragma once

#include "Features/Timers/NotchTimer.h"
#include "Platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

/// The countdown timers of the application. The Shell makes one and gives it to the views as
/// the QML singleton TimerStore.
class TimerStore final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // What the closed band reads: timers as maps of endDate, pausedRemaining and total.
    Q_PROPERTY(QVariantList timers READ timerValues NOTIFY timersChanged)
    Q_PROPERTY(bool ringing READ isRinging NOTIFY ringingChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    /// `clock` times the timers and moves `now`.
    explicit TimerStore(Platform::Clock& clock, QObject* parent = nullptr);
    /// The QML singleton: the engine's TimerStore (see Platform::QmlInstances).
    static TimerStore* create(QQmlEngine* engine, QJSEngine*);

    /// Running and paused timers, in the order they were started.
    QList<NotchTimer> timers() const { return m_timers; }
    QDateTime now() const { return m_now; }
    std::optional<NotchTimer> ringing() const { return m_ringing; }
    bool isRinging() const { return m_ringing.has_value(); }
    QVariantList timerValues() const;

    /// Appends a running timer of `seconds`; nothing for seconds <= 0. An empty or missing
    /// label becomes the clock text followed by " timer".
    void start(double seconds, const std::optional<QString>& label = std::nullopt);
    /// Removes every timer with the id of `timer`.
    void cancel(const NotchTimer& timer);
    /// The quillmere://timer command; returns whether it handled the URL.
    bool handle(const QUrl& url);

    /// "m:ss" below an hour, else "h:mm:ss", from the seconds rounded up.
    static QString format(double seconds);

signals:
    void timersChanged();
    void nowChanged();
    void ringingChanged();

private:
    static constexpr double kTickInterval = 0.5;

    void tick();
    void updateTicker();

    Platform::Clock& m_clock;
    QList<NotchTimer> m_timers;
    QDateTime m_now;
    std::optional<NotchTimer> m_ringing;
    Platform::TimerHandle m_ticker;
};
