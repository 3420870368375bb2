/*
 * Keeps the list of countdowns and the one that rings, and reads and checks the lengths they are
 * made from. A timer enters the list through start() and leaves it through cancel() or tick(). The
 * caller passes finished ones to ring(), which holds one apart from the list until it is replaced,
 * stopped or restarted. No clock is read here, so every `now` must come from the same clock.
 */
#include "NotchCore/TimerBook.h"

#include "NotchCore/Durations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace NotchCore {

double CountdownTimer::remaining(SteadyTime now) const
{
    if (pausedRemaining)
        return *pausedRemaining;
    return std::max(0.0, (endAt - now).count());
}

namespace TimerRules {

bool acceptsLength(double seconds)
{
    // NaN fails every comparison, so it is refused here too.
    return seconds > 0 && seconds <= kLongestTimer;
}

std::string timerLabel(double seconds, std::optional<std::string_view> label)
{
    if (label && !label->empty())
        return std::string(*label);
    return Durations::clockText(seconds) + " timer";
}

std::optional<double> decimalNumber(std::string_view text)
{
    bool negative = false;
    // from_chars takes a minus but no plus, so the sign is stripped here and applied to the result
    // at the end.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (!std::all_of(whole.begin(), whole.end(), isDigit) || !std::all_of(fraction.begin(), fraction.end(), isDigit))
        return std::nullopt;
    // ".5" passes with an empty whole part but "5." does not; a second point has already failed
    // the digit test, as it falls into the fraction.
    if (point != std::string_view::npos && fraction.empty())
        return std::nullopt;
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

TimerCommand readTimerCommand(const std::vector<std::pair<std::string, std::string>>& query)
{
    const auto first = [&query](std::string_view name) -> const std::string* {
        for (const auto& [key, value] : query)
            if (key == name)
                return &value;
        return nullptr;
    };
    const auto number = [&first](std::string_view name) {
        const std::string* value = first(name);
        return value ? decimalNumber(*value).value_or(0) : 0.0;
    };

    TimerCommand command;
    // An unreadable part counts as 0 without spoiling the rest: hours=1, minutes=x, seconds=30
    // gives 3630. Parts that cancel out, such as 1 minute and -60 seconds, also lead to the
    // duration text.
    command.seconds = number("hours") * 3600 + number("minutes") * 60 + number("seconds");
    if (command.seconds == 0)
        if (const std::string* duration = first("duration"))
            command.seconds = Durations::parse(*duration);
    if (const std::string* label = first("label"))
        command.label = *label;
    return command;
}

} // namespace TimerRules

std::optional<CountdownTimer> TimerBook::start(SteadyTime now, double seconds, std::optional<std::string_view> label,
                                               std::string id)
{
    // Checked first because the label may spell the length as a clock text, which NaN or an
    // infinite length must not reach.
    if (!TimerRules::acceptsLength(seconds))
        return std::nullopt;
    CountdownTimer timer{std::move(id), TimerRules::timerLabel(seconds, label), seconds, now + SteadyTime(seconds),
                         std::nullopt};
    m_timers.push_back(timer);
    return timer;
}

bool TimerBook::cancel(std::string_view id)
{
    return std::erase_if(m_timers, [id](const CountdownTimer& t) { return t.id == id; }) > 0;
}

bool TimerBook::togglePause(SteadyTime now, const CountdownTimer& timer)
{
    // Once toggled, the stored timer differs from the copy the caller passed, so the next toggle
    // needs a fresh copy from timers().
    const auto it = std::find(m_timers.begin(), m_timers.end(), timer);
    if (it == m_timers.end())
        return false;
    if (it->isRunning()) {
        it->pausedRemaining = it->remaining(now);
    } else {
        // The new end is counted from the moment of resuming: with 200 s left, resuming at 500
        // sets it to 700. The value must be read before the reset below.
        it->endAt = now + SteadyTime(*it->pausedRemaining);
        it->pausedRemaining.reset();
    }
    return true;
}

std::vector<CountdownTimer> TimerBook::tick(SteadyTime now)
{
    std::vector<CountdownTimer> finished;
    for (const CountdownTimer& t : m_timers)
        if (t.isRunning() && (t.endAt - now).count() <= 0)
            finished.push_back(t);
    // The same test with the same `now` as the loop above, so exactly the timers copied out are
    // removed.
    std::erase_if(m_timers, [now](const CountdownTimer& t) { return t.isRunning() && (t.endAt - now).count() <= 0; });
    return finished;
}

void TimerBook::ring(SteadyTime now, CountdownTimer timer)
{
    m_ringing = std::move(timer);
    m_ringStarted = now;
}

TimerBook::RingStep TimerBook::ringRepeat(SteadyTime now)
{
    if (!m_ringing)
        return RingStep::idle;
    // Strictly greater, so a repeat at exactly 60 s still plays; with one every 2 s the stop comes
    // at 62.
    if ((now - m_ringStarted).count() > TimerRules::kRingLimit) {
        stopRinging();
        return RingStep::stopped;
    }
    return RingStep::playAgain;
}

bool TimerBook::stopRinging()
{
    const bool rang = m_ringing.has_value();
    m_ringing.reset();
    return rang;
}

std::optional<TimerBook::Restart> TimerBook::restart(SteadyTime now, std::string newId)
{
    if (!m_ringing)
        return std::nullopt;
    // Copied out before stopRinging() empties m_ringing; the new run takes its full length and
    // label from this copy.
    Restart out{*m_ringing, std::nullopt};
    stopRinging();
    out.started = start(now, out.rang.total, out.rang.label, std::move(newId));
    return out;
}

} // namespace NotchCore
