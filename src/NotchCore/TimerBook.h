#pragma once

#include "NotchCore/SteadyTime.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace NotchCore {

/// One countdown. It runs while `pausedRemaining` is absent.
struct CountdownTimer {
    /// Fixed at creation; also names the timer's done notification.
    std::string id;
    /// Never empty for a timer made by TimerBook::start.
    std::string label;
    /// The length asked for, in seconds.
    double total = 0;
    /// When the countdown reaches zero while it runs.
    SteadyTime endAt{};
    /// The seconds left while paused.
    std::optional<double> pausedRemaining;

    bool isRunning() const { return !pausedRemaining; }
    /// `pausedRemaining` while paused, else the larger of 0 and endAt − now.
    double remaining(SteadyTime now) const;

    friend bool operator==(const CountdownTimer&, const CountdownTimer&) = default;
};

namespace TimerRules {

/// The store's ticker.
inline constexpr double kTickInterval = 0.5;
/// The ring sound repeats this often...
inline constexpr double kRingRepeat = 2.0;
/// ...until the first repeat after this long.
inline constexpr double kRingLimit = 60.0;
/// The longest timer started (about 31 years): anything longer is a mistake, and stays far
/// inside what a clock text or a count of whole seconds can hold.
inline constexpr double kLongestTimer = 1e9;

/// Whether a length can become a timer: above 0, finite and at most kLongestTimer. Checked
/// before the length is used in any other way.
bool acceptsLength(double seconds);

/// The label of a new timer: `label` when present and not empty (spaces count), else the
/// clock text of the length followed by " timer" ("5:00 timer").
std::string timerLabel(double seconds, std::optional<std::string_view> label);

/// A complete decimal number: an optional sign, digits, an optional fraction after ".";
/// nothing else (no exponent, "inf" or hexadecimal). Too many digits give an infinite value.
std::optional<double> decimalNumber(std::string_view text);

/// What the quillmere://timer command asks for.
struct TimerCommand {
    /// hours × 3600 + minutes × 60 + seconds, or the "duration" text read when that is 0.
    /// May be zero, negative, infinite or too long: TimerBook::start refuses those.
    double seconds = 0;
    std::optional<std::string> label;
};

/// Reads the command's query items (decoded name and value pairs, a missing value as ""):
/// "hours", "minutes" and "seconds" count when they are complete decimal numbers (else 0);
/// only when their sum is exactly 0 is "duration" read as typed text; "label" names the
/// timer. When a name occurs more than once, the first counts.
TimerCommand readTimerCommand(const std::vector<std::pair<std::string, std::string>>& query);

} // namespace TimerRules

/// The timers and the ringing of the timer store, without its clock, sound or notifications:
/// every call carries the moment it happens at. The owner runs tick() every kTickInterval,
/// rings (sound, page, notification) for what it returns, and calls ringRepeat() every
/// kRingRepeat while something rings.
class TimerBook {
public:
    /// Running and paused timers, in the order they were started.
    const std::vector<CountdownTimer>& timers() const { return m_timers; }
    /// The finished timer that rings; it is no longer in timers().
    const std::optional<CountdownTimer>& ringing() const { return m_ringing; }

    /// Appends a running timer of `seconds`, labelled by TimerRules::timerLabel, with the
    /// caller's fresh `id`. Nothing (and nothing changes) when the length is not accepted.
    std::optional<CountdownTimer> start(SteadyTime now, double seconds, std::optional<std::string_view> label,
                                        std::string id);
    /// Removes every timer with this id; whether there was one. The ringing is untouched.
    bool cancel(std::string_view id);
    /// Pauses the timer equal to `timer` in every field, or resumes it when paused. Nothing for
    /// a timer not in the list or an outdated copy (false).
    bool togglePause(SteadyTime now, const CountdownTimer& timer);

    /// One tick: removes and returns the running timers whose end has come, in list order.
    /// The owner rings for each in turn; the last stays ringing. Paused timers never finish.
    std::vector<CountdownTimer> tick(SteadyTime now);

    /// Makes `timer` the ringing one (replacing any other) and starts the minute of ringing.
    void ring(SteadyTime now, CountdownTimer timer);
    enum class RingStep {
        /// Nothing rings.
        idle,
        /// Play the sound again.
        playAgain,
        /// More than kRingLimit has passed: the ringing stopped (ringing() is empty).
        stopped,
    };
    /// The ring sound's repeat.
    RingStep ringRepeat(SteadyTime now);
    /// Ends the ringing; whether something rang.
    bool stopRinging();

    struct Restart {
        /// The timer that rang.
        CountdownTimer rang;
        /// Its new run: same length and label, a new id, at the end of the list.
        std::optional<CountdownTimer> started;
    };
    /// Stops the ringing and starts the same length and label again; nothing when nothing rang.
    std::optional<Restart> restart(SteadyTime now, std::string newId);

private:
    std::vector<CountdownTimer> m_timers;
    std::optional<CountdownTimer> m_ringing;
    SteadyTime m_ringStarted{};
};

} // namespace NotchCore
