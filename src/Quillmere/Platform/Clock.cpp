/*
 * Implements delays and repeating jobs on QTimer behind a shared state. The handle, the timer's
 * callbacks and the cancel function all work on that state, so any copy of a handle can stop the
 * job, and a job runs on when its handles are dropped.
 */
#include "Platform/Clock.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace Platform {

void TimerHandle::cancel()
{
    if (m_state && m_state->active) {
        m_state->active = false;
        if (m_state->cancel)
            m_state->cancel();
        m_state->cancel = nullptr;
    }
}

bool TimerHandle::isActive() const
{
    return m_state && m_state->active;
}

namespace {
// Rounds to the nearest millisecond: 0.3 gives 300, while zero or negative delays give 0.
int toMilliseconds(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000.0));
}

TimerHandle startQtTimer(double seconds, QObject* context, std::function<void()> fn, bool repeat)
{
    auto state = std::make_shared<TimerHandle::State>();
    // Has no parent; it is deleted after its single run, on cancel, or when the context goes.
    auto* timer = new QTimer;
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(toMilliseconds(seconds));
    QPointer<QObject> guard(context);
    // Tells a context that has vanished from one that was never given, as `guard` is null in both
    // cases.
    const bool hadContext = context != nullptr;
    QPointer<QTimer> timerGuard(timer);
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [state, timer] {
            state->active = false;
            timer->deleteLater();
        });
    QObject::connect(timer, &QTimer::timeout, timer, [state, timer, guard, hadContext, fn, repeat] {
        if (!state->active || (hadContext && !guard)) {
            state->active = false;
            timer->deleteLater();
            return;
        }
        // Marked done before fn runs, so fn sees an inactive handle and may start the next delay.
        if (!repeat) {
            state->active = false;
            state->cancel = nullptr;
            timer->deleteLater();
        }
        fn();
    });
    // Holds no reference to the state that stores it, which would keep both alive. deleteLater
    // lets fn cancel its own timer while running.
    state->cancel = [timerGuard] {
        if (timerGuard) {
            timerGuard->stop();
            timerGuard->deleteLater();
        }
    };
    timer->start();
    return TimerHandle(state);
}
} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

QDateTime SystemClock::nowUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

double SystemClock::uptime() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TimerHandle SystemClock::after(double seconds, QObject* context, std::function<void()> fn)
{
    return startQtTimer(seconds, context, std::move(fn), false);
}

TimerHandle SystemClock::every(double seconds, QObject* context, std::function<void()> fn)
{
    return startQtTimer(seconds, context, std::move(fn), true);
}

void Debouncer::start()
{
    // Needed because replacing the handle alone would leave the earlier run pending.
    m_pending.cancel();
    m_pending = m_clock.after(m_seconds, m_context, m_fn);
}

} // namespace Platform
