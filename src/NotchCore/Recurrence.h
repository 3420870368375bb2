#pragma once

#include "NotchCore/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// How an iCalendar date or date-time is anchored in time.
enum class TimeForm {
    Date,     ///< a whole day ("20240310"): midnight in the user's own zone
    Floating, ///< a wall-clock time without a zone: read in the user's own zone
    Utc,      ///< "…Z"
    Zoned,    ///< a wall-clock time in the zone named by its TZID
};

/// An iCalendar DATE or DATE-TIME value as written.
struct IcalTime {
    /// The wall-clock value (midnight for a Date; the UTC value itself for Utc).
    std::chrono::local_seconds local{};
    TimeForm form = TimeForm::Floating;
    /// The zone's identifier for Zoned, else empty.
    std::string tzid;

    bool operator==(const IcalTime&) const = default;
};

/// Turns a wall-clock time of the zone `tzid` into an instant; an empty `tzid` means the
/// user's own zone (dates and floating times). Every zone is resolved through this one
/// function, so all values of a calendar agree on what a TZID means.
using ZoneResolver = std::function<std::chrono::sys_seconds(std::chrono::local_seconds, const std::string& tzid)>;

/// The instant `time` stands for.
std::chrono::sys_seconds toInstant(const IcalTime& time, const ZoneResolver& zones);

/// Reads "20240310", "20240310T090000" or "20240310T090000Z". A non-empty `tzid` makes a
/// date-time without "Z" Zoned.
Result<IcalTime> parseIcalTime(std::string_view text, const std::string& tzid = {});

/// How long an event lasts: `nominal` is added to the wall-clock start (so a day stays a day
/// across a daylight-saving change), then `exact` to the instant.
struct EventLength {
    std::chrono::seconds nominal{0};
    std::chrono::seconds exact{0};

    bool operator==(const EventLength&) const = default;
};

/// The length from DTSTART to DTEND: nominal when both are read on the same clock (the
/// same zone, or both dates or floating), exact otherwise.
EventLength lengthBetween(const IcalTime& start, const IcalTime& end, const ZoneResolver& zones);

/// Reads an iCalendar DURATION ("P1D", "PT1H30M", "P1W", "-PT5M"): weeks and days are
/// nominal, hours, minutes and seconds exact.
Result<EventLength> parseDuration(std::string_view text);

enum class Frequency { Daily, Weekly, Monthly, Yearly };

/// A BYDAY entry: a weekday, with an ordinal for monthly and yearly rules ("2MO": the second
/// Monday, "-1FR": the last Friday); 0 means every such weekday.
struct WeekdayNum {
    std::chrono::weekday day;
    int ordinal = 0;

    bool operator==(const WeekdayNum&) const = default;
};

/// An RRULE value.
struct RecurrenceRule {
    Frequency frequency = Frequency::Daily;
    int interval = 1;
    std::optional<int> count;
    std::optional<IcalTime> until;
    std::vector<WeekdayNum> byDay;
    std::vector<int> byMonthDay;
    std::vector<int> byMonth;
    std::chrono::weekday weekStart = std::chrono::Monday;
};

/// Reads an RRULE value ("FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240401T000000Z"). Rule parts this
/// expander does not follow (BYSETPOS, BYHOUR, BYWEEKNO, …, frequencies below a day) are
/// refused rather than ignored, so a rule is never expanded into days it does not name.
Result<RecurrenceRule> parseRecurrenceRule(std::string_view text);

/// A moved or cancelled occurrence (a VEVENT with a RECURRENCE-ID).
struct OccurrenceOverride {
    /// The original start of the occurrence it replaces.
    IcalTime recurrenceId;
    IcalTime start;
    EventLength length;
    bool cancelled = false;
};

/// An event with everything that decides when it happens.
struct RecurrenceSet {
    IcalTime start;
    EventLength length;
    std::optional<RecurrenceRule> rule;
    /// EXDATE values.
    std::vector<IcalTime> exceptions;
    std::vector<OccurrenceOverride> overrides;
};

/// One time the event happens.
struct Occurrence {
    std::chrono::sys_seconds start;
    std::chrono::sys_seconds end;
    bool allDay = false;
    /// The original start of this occurrence (equal to `start` unless it was moved).
    std::chrono::sys_seconds recurrenceId;
    /// Index into RecurrenceSet::overrides when an override gave this occurrence.
    std::optional<std::size_t> override;

    bool operator==(const Occurrence&) const = default;
};

/// The occurrences of `set` that overlap [windowStart, windowEnd), in start order. DTSTART
/// is always the first occurrence and counts towards COUNT; EXDATE removes occurrences
/// after counting; an override replaces the occurrence with its RECURRENCE-ID (or removes
/// it when cancelled) and is shown at its own time even when the original lies outside the
/// window. A zero-length event counts when its start lies in the window.
std::vector<Occurrence> expand(const RecurrenceSet& set, std::chrono::sys_seconds windowStart,
                               std::chrono::sys_seconds windowEnd, const ZoneResolver& zones);

} // namespace NotchCore
