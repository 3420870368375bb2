#pragma once

#include <optional>
#include <string>
#include <string_view>

// The texts of time lengths: the clock text of timers and the music page, lengths typed or
// spoken as text, the setup caption, the preset chips and the locale's spelled-out length.
namespace NotchCore::Durations {

/// The longest length the timer setup accepts: 23:59:59.
inline constexpr int kMaxSetupSeconds = 86399;

/// The clock text of a length: the seconds rounded up to a whole number, "m:ss" below an
/// hour and "h:mm:ss" from then on (hours are not folded into days): 245 gives "4:05",
/// 59.2 gives "1:00". A length that is negative or not a number reads as 0; an absurdly
/// large one is capped, so no input is ever out of range.
std::string clockText(double seconds);

/// A length read from typed or spoken text, in seconds; 0 when nothing is understood.
/// With a ":" the pieces are read as a clock ("27:30", "1:05:00"); otherwise each number
/// counts as hours when the word after it begins with "h", seconds with "s", else minutes
/// ("1h 5m", "90s", "10", "set a timer for 5 minutes"). Numbers are ASCII digits with an
/// optional sign and fraction. Never NaN; infinite only for an absurdly long run of digits.
double parse(std::string_view text);

/// The setup caption's words for whole seconds: "1 hour 2 minutes 5 seconds", "45 seconds";
/// "0 minutes" when there is no part (a negative length counts as 0).
std::string spokenText(long long seconds);

/// The label of a preset chip: minutes below 60 as "5m", from 60 on whole hours as "1hr".
std::string presetLabel(int minutes);
/// The help of a preset chip: "5 minute timer", "1 hour timer".
std::string presetHelp(int minutes);

/// A typed length as the setup's whole seconds: rounded to the nearest second (halves away
/// from zero) and at most kMaxSetupSeconds (also when too large to be a whole number);
/// nothing when it is not above 0 or not a number, so the setup keeps its length.
std::optional<int> typedSeconds(double parsed);

/// The length spelled out in hours, minutes and seconds in the full style of the current
/// locale ("1 hour, 30 minutes" in en_US), from the seconds rounded to the nearest whole
/// one; units that are zero are left out (0 gives "0 seconds"). Nothing when the length is
/// negative, not finite or too large, or the locale cannot format it.
std::optional<std::string> fullText(double seconds);
/// The same in the locale `localeId` ("de_DE").
std::optional<std::string> fullText(double seconds, std::string_view localeId);

} // namespace NotchCore::Durations
