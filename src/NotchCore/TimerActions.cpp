/*
 * Turns the outcome of starting or cancelling timers into answer sentences; refusal() screens a
 * length beforehand, while the start answers rely on the caller's word on whether a timer started.
 */
#include "NotchCore/TimerActions.h"

#include "NotchCore/Durations.h"
#include "NotchCore/TimerBook.h"

namespace NotchCore::TimerActions {

namespace {

std::string started(std::optional<std::string> spelled)
{
    return spelled.value_or("Timer") + " timer started.";
}

} // namespace

std::optional<std::string_view> refusal(double seconds)
{
    // Negated so that NaN, which fails every comparison, is refused here as too short and not
    // below as too long.
    if (!(seconds >= 1))
        return kTooShort;
    if (!TimerRules::acceptsLength(seconds))
        return kTooLong;
    return std::nullopt;
}

std::string startAnswer(double seconds, bool startedTimer)
{
    return startedTimer ? started(Durations::fullText(seconds)) : std::string(kNotStarted);
}

std::string startAnswer(double seconds, bool startedTimer, std::string_view localeId)
{
    return startedTimer ? started(Durations::fullText(seconds, localeId)) : std::string(kNotStarted);
}

std::string_view cancelAnswer(int cancelled)
{
    return cancelled != 0 ? kCancelled : kNoTimers;
}

} // namespace NotchCore::TimerActions
