#pragma once

#include <optional>
#include <string>
#include <string_view>

// The answers of the two automation actions, "Start Timer" and "Cancel Timers".
namespace NotchCore::TimerActions {

inline constexpr std::string_view kTooShort = "That timer is too short.";
inline constexpr std::string_view kTooLong = "That timer is too long.";
inline constexpr std::string_view kNotStarted = "No timer was started.";
inline constexpr std::string_view kCancelled = "Cancelled.";
inline constexpr std::string_view kNoTimers = "No timers are running.";

/// Why a length is refused before anything starts: kTooShort under one second or not a
/// number, kTooLong when infinite or longer than the timers take. Nothing when it may start.
std::optional<std::string_view> refusal(double seconds);

/// The answer once the start was tried: the length spelled out in the current locale
/// followed by " timer started." ("1 hour, 30 minutes timer started."; "Timer" when the
/// locale cannot spell it), or kNotStarted when no timer started.
std::string startAnswer(double seconds, bool started);
/// The same in the locale `localeId`.
std::string startAnswer(double seconds, bool started, std::string_view localeId);

/// kCancelled when there were timers to cancel, else kNoTimers.
std::string_view cancelAnswer(int cancelled);

} // namespace NotchCore::TimerActions
