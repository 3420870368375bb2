/*
 * Turns the two automation actions into bridge calls and answer texts. A refused length returns
 * before the bridge is touched.
 */
#include "Features/Timers/TimerIntents.h"

#include "NotchCore/TimerActions.h"

QString StartNotchTimer::perform(const IntentBridge& bridge) const
{
    if (const auto refused = NotchCore::TimerActions::refusal(duration))
        return QString::fromUtf8(refused->data(), qsizetype(refused->size()));
    // An empty std::function throws when called, so a closure not installed counts as no timer
    // started.
    const bool started = bridge.startTimer && bridge.startTimer(duration, label);
    return QString::fromStdString(NotchCore::TimerActions::startAnswer(duration, started));
}

QString CancelNotchTimers::perform(const IntentBridge& bridge) const
{
    const int count = bridge.cancelTimers ? bridge.cancelTimers() : 0;
    const std::string_view answer = NotchCore::TimerActions::cancelAnswer(count);
    return QString::fromUtf8(answer.data(), qsizetype(answer.size()));
}
