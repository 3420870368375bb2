#pragma once

#include "Features/Timers/NotchTimer.h"
#include "Platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <optional>

/// The countdown timers of the application, held for the process as Services::timers().
class TimerStore final : public QObject {
    Q_OBJECT
    // What the closed band reads: timers as maps of endDate, pausedRemaining and total.
    Q_PROPERTY(QVariantList timers READ timerValues NOTIFY timersChanged)
    Q_PROPERTY(bool ringing READ isRinging NOTIFY ringingChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    explicit TimerStore(QObject* parent = nullptr);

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

    QList<NotchTimer> m_timers;
    QDateTime m_now;
    std::optional<NotchTimer> m_ringing;
    Platform::TimerHandle m_ticker;
};
