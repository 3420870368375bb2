/*
 * Works out what the closed band shows and how wide its sides are. Each update takes one
 * ClosedInputs snapshot through the input source, hands it to decide() with the toast flag and the
 * clock's time, stores the outcome, measures the sides from the same snapshot and emits changed().
 * The static functions touch no members; the members carry the latest results, the current toast
 * and the timers, which all lead back into updateActivity().
 */
#include "Notch/ClosedActivity.h"

#include "Base/Prefs.h"

#include <algorithm>

void ClosedInputs::readPreferences(const Prefs& prefs)
{
    liveAgents = prefs.liveAgents();
    liveCalendar = prefs.liveCalendar();
    liveTimer = prefs.liveTimer();
    liveMusic = prefs.liveMusic();
}

ClosedActivity::ClosedActivity(Platform::Clock& clock, const Platform::TextMeasurer& measurer, QObject* parent)
    : QObject(parent), m_clock(clock), m_measurer(measurer)
{
}

void ClosedActivity::setInputSource(InputSource source)
{
    m_source = std::move(source);
}

void ClosedActivity::start()
{
    // A repeated start() replaces the running refresh instead of adding a second one.
    m_refresh.cancel();
    m_refresh = m_clock.every(kRefreshInterval, this, [this] { updateActivity(); });
}

ClosedInputs ClosedActivity::inputs() const
{
    return m_source ? m_source() : ClosedInputs{};
}

ClosedDecision ClosedActivity::decide(const ClosedInputs& inputs, bool hasToast, const QDateTime& now)
{
    ClosedDecision decision;

    std::optional<QDateTime> latestFinish;
    for (const QDateTime& finishedAt : inputs.finishedAt) {
        // The window is open-ended: with 6 s, a session finished 4 s ago counts and one finished
        // exactly 6 s ago does not.
        if (finishedAt.msecsTo(now) / 1000.0 < kFinishedWindow && (!latestFinish || finishedAt > *latestFinish))
            latestFinish = finishedAt;
    }
    // The newest finish outlasts the others, so one recheck is enough. Finished 4 s ago gives 6 -
    // 4 + 0.05 = 2.05 s; the margin puts the recheck past the limit, where the session no longer
    // counts.
    if (latestFinish)
        decision.recheckIn = kFinishedWindow - latestFinish->msecsTo(now) / 1000.0 + kRecheckMargin;

    const bool agentActive = inputs.approvalsPending || inputs.agentBusy || latestFinish.has_value();

    // The order is the priority. A toast and a ringing timer ignore the live preferences, while a
    // timer that only runs comes after agent and event. With no match the kind stays idle.
    if (hasToast)
        decision.kind = NotchState::Closed::toast;
    else if (inputs.timerRinging)
        decision.kind = NotchState::Closed::timer;
    else if (inputs.liveAgents && agentActive)
        decision.kind = NotchState::Closed::agent;
    else if (inputs.liveCalendar && inputs.eventUpcoming)
        decision.kind = NotchState::Closed::event;
    else if (inputs.liveTimer && !inputs.timers.isEmpty())
        decision.kind = NotchState::Closed::timer;
    else if (inputs.liveMusic && inputs.musicPlaying)
        decision.kind = NotchState::Closed::music;

    decision.timerRunning = !inputs.timers.isEmpty() || inputs.timerRinging;
    return decision;
}

std::optional<double> ClosedActivity::earWidth(const ClosedInputs& inputs, NotchState::Closed kind,
                                               const std::optional<NotchToast>& toast,
                                               const Platform::TextMeasurer& measurer)
{
    // A toast decides the width whatever `kind` and the notch count are.
    if (toast)
        return BandWidths::toastEar(*toast, measurer);
    if (inputs.notchCount <= 0)
        return std::nullopt;
    if (kind == NotchState::Closed::timer) {
        const auto text = BandWidths::timerText(inputs.timerRinging, inputs.timers, inputs.timerNow);
        if (!text)
            return std::nullopt;
        return BandWidths::timerEar(*text, measurer);
    }
    if (kind == NotchState::Closed::agent)
        return BandWidths::agentEar(inputs.agentPhaseWord, measurer);
    return std::nullopt;
}

QString ClosedActivity::bandKey(NotchState::Closed kind, const std::optional<NotchToast>& toast)
{
    if (kind != NotchState::Closed::toast)
        return NotchState::toString(kind);
    const QString prefix = QStringLiteral("toast-");
    if (!toast || !toast->isValid())
        return prefix;
    // The key leaves out the level's value, so only a change of level kind alters it.
    if (const auto* level = toast->as<NotchToast::Level>())
        return prefix + QStringLiteral("level-") + NotchToast::toString(level->kind);
    return prefix + toast->description();
}

void ClosedActivity::updateActivity()
{
    const QDateTime now = m_clock.now();
    const ClosedInputs in = inputs();
    const ClosedDecision decision = decide(in, m_toast.has_value(), now);

    // Without a new recheck an earlier one stays pending; when it fires it merely runs the
    // decision again.
    if (decision.recheckIn) {
        m_agentRecheck.cancel();
        m_agentRecheck = m_clock.after(*decision.recheckIn, this, [this] { updateActivity(); });
    }
    m_closed = decision.kind;
    m_timerRunning = decision.timerRunning;
    // Comes after m_closed is stored, because computeEars() reads that member and not the
    // decision.
    computeEars(in);
    emit changed();
}

void ClosedActivity::updateEars()
{
    computeEars(inputs());
    emit earsChanged();
}

void ClosedActivity::computeEars(const ClosedInputs& inputs)
{
    m_earOverride = earWidth(inputs, m_closed, m_toast, m_measurer);
}

void ClosedActivity::flash(const NotchToast& toast)
{
    // Otherwise the timer of the previous toast would end this one early.
    m_toastWork.cancel();
    m_toast = toast;
    updateActivity();
    m_toastWork = m_clock.after(toast.displayTime(), this, [this] {
        m_toast.reset();
        updateActivity();
    });
}

void ClosedActivity::clearToast()
{
    m_toastWork.cancel();
    m_toast.reset();
    updateActivity();
}

void ClosedActivity::nudge()
{
    emit nudged();
}
