#pragma once

#include "Base/NotchPage.h"
#include "Features/Timers/NotchTimer.h"
#include "NotchCore/TimerBook.h"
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

namespace Platform {
class Notifier;
class SoundPlayer;
} // namespace Platform

/// The countdown timers of the application: starts, pauses, resumes and cancels them, finds
/// the finished ones on a half-second ticker and rings for them (the "Glass" sound every 2 s
/// for about a minute, the timers page, a "Timer done" notification withdrawn when the ringing
/// stops). The Shell makes one and gives it to the views as the QML singleton TimerStore.
/// GUI thread only.
class TimerStore final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // What the closed band reads: timers as maps of endDate, pausedRemaining and total.
    Q_PROPERTY(QVariantList timers READ timerValues NOTIFY timersChanged)
    Q_PROPERTY(bool ringing READ isRinging NOTIFY ringingChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    /// `clock` times the timers, the ticker and the ringing; `sounds` plays the ring and
    /// `notifier` shows the done notification (either may be null: a store for renders only).
    explicit TimerStore(Platform::Clock& clock, Platform::SoundPlayer* sounds = nullptr,
                        Platform::Notifier* notifier = nullptr, QObject* parent = nullptr);
    /// The QML singleton: the engine's TimerStore (see Platform::QmlInstances).
    static TimerStore* create(QQmlEngine* engine, QJSEngine*);

    /// Running and paused timers, in the order they were started.
    QList<NotchTimer> timers() const;
    QDateTime now() const { return m_now; }
    std::optional<NotchTimer> ringing() const;
    bool isRinging() const { return m_book.ringing().has_value(); }
    QVariantList timerValues() const;

    /// The rules behind the store and the moment of the last tick on their clock, for the page.
    const NotchCore::TimerBook& book() const { return m_book; }
    NotchCore::SteadyTime steadyNow() const { return m_steadyNow; }

    /// Appends a running timer of `seconds`; nothing for a length that is not positive, not
    /// finite or absurdly long. An empty or missing label becomes the clock text followed by
    /// " timer". Whether a timer started.
    bool start(double seconds, const std::optional<QString>& label = std::nullopt);
    /// Removes every timer with the id of `timer`; the ringing is untouched.
    void cancel(const NotchTimer& timer);
    /// Pauses `timer` when it runs, resumes it when paused; nothing for a timer not in the
    /// list or an outdated copy.
    void togglePause(const NotchTimer& timer);
    /// Starts the ringing timer again with the same length and label.
    void restart();
    /// Ends the ringing and withdraws its notification.
    void stopRinging();
    /// Makes `timer` the ringing one and starts the sound (the store calls it for a finished
    /// timer; the playground and the demos with one they make up).
    void ring(const NotchTimer& timer);
    /// Rings a made-up one-minute timer labelled "Timer" as if it had just finished (the
    /// playground's and the demos' alarm).
    void ringDemo();
    /// The quillmere://timer command; returns whether it handled the URL.
    bool handle(const QUrl& url);

    /// "m:ss" below an hour, else "h:mm:ss", from the seconds rounded up.
    static QString format(double seconds);
    /// A length read from typed or spoken text, in seconds; 0 when nothing is understood.
    static double parse(const QString& text);

signals:
    void timersChanged();
    void nowChanged();
    void ringingChanged();
    /// A finished timer or the timer command wants the timers page open and kept open.
    void openPageRequested(NotchPage page);

private:
    void tick();
    void finished(const NotchCore::CountdownTimer& timer);
    void ring(const NotchCore::CountdownTimer& timer);
    void ringRepeat();
    void updateTicker();
    NotchTimer toNotch(const NotchCore::CountdownTimer& timer) const;
    NotchCore::CountdownTimer toCountdown(const NotchTimer& timer) const;

    Platform::Clock& m_clock;
    Platform::SoundPlayer* m_sounds;
    Platform::Notifier* m_notifier;
    NotchCore::TimerBook m_book;
    // The wall-clock date of one moment of the steady clock: end dates are shown from it, so
    // a copy of a timer stays equal to the one in the list.
    QDateTime m_wallAnchor;
    double m_steadyAnchor = 0;
    QDateTime m_now;
    NotchCore::SteadyTime m_steadyNow{};
    Platform::TimerHandle m_ticker;
    Platform::TimerHandle m_ringTimer;
    std::optional<QString> m_ringingNotificationID;
};
