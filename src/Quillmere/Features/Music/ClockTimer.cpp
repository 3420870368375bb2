/*
 * Keeps a repeating clock timer in step with three conditions: running, clock found, element
 * complete. The setters and componentComplete() change one input each, then let update()
 * reconcile.
 */
#include "Features/Music/ClockTimer.h"

#include "Platform/QmlInstances.h"

ClockTimer::ClockTimer(QObject* parent) : QObject(parent)
{
}

void ClockTimer::setInterval(double seconds)
{
    // The negated comparison also refuses NaN, which `seconds <= 0` would let through.
    if (seconds == m_interval || !(seconds > 0))
        return;
    m_interval = seconds;
    emit intervalChanged();
    // update() leaves an active timer alone, so without this the old interval would go on.
    m_timer.cancel();
    update();
}

void ClockTimer::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
    update();
}

void ClockTimer::classBegin()
{
    m_clock = Platform::QmlInstances::of<Platform::Clock>(this);
}

void ClockTimer::componentComplete()
{
    m_complete = true;
    update();
}

void ClockTimer::update()
{
    const bool wanted = m_running && m_clock && m_complete;
    if (wanted == m_timer.isActive())
        return;
    if (!wanted) {
        m_timer.cancel();
        return;
    }
    m_timer = m_clock->every(m_interval, this, [this] { emit triggered(); });
    emit triggered();
}
