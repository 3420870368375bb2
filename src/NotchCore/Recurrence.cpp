/*
 * Reads iCalendar times, durations and recurrence rules, and expands a recurring event into the
 * occurrences that overlap a time window. The parsers hand back an Error for text they do not
 * accept. expand() runs an Expander, which asks RuleDays for the days of one period after another
 * and passes each resulting wall-clock start through consider(), where exceptions and overridden
 * instances drop out; the overrides are then added with their own times and the list is sorted.
 * Repetition is worked out on the wall clock of the event's start, and toInstant() turns a wall
 * time into an instant only where one is needed.
 */
#include "NotchCore/Recurrence.h"

#include <algorithm>
#include <cctype>

namespace NotchCore {

using namespace std::chrono;

namespace {

// Zones differ from UTC by less than a day, so a wall-clock time further than this from the
// window cannot fall inside it whatever its zone.
constexpr days kMargin{2};
// Ends monthly and yearly walks well before the year leaves the range that chrono's year can hold.
constexpr long long kLastYear = 9999;

// Writes `out` only on success. It has no overflow check, so callers keep the length to at most 9
// digits, which fits an int. A length of 0 succeeds with the value 0, so callers must rule out
// empty text themselves.
bool readNumber(std::string_view text, std::size_t pos, std::size_t length, int& out)
{
    if (pos + length > text.size())
        return false;
    int value = 0;
    for (std::size_t i = pos; i < pos + length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

// Reads a whole number with an optional sign; the limit of 9 characters includes the sign.
std::optional<int> readInt(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int sign = 1;
    if (text.front() == '+' || text.front() == '-') {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    int value = 0;
    // Checked again because removing the sign may leave nothing, as with a lone "-".
    if (text.empty() || !readNumber(text, 0, text.size(), value))
        return std::nullopt;
    return sign * value;
}

std::optional<weekday> readWeekday(std::string_view text)
{
    // The order matters: the index is chrono's own weekday number, with Sunday as 0. Names must
    // already be upper case.
    static constexpr std::string_view kNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    for (unsigned i = 0; i < 7; ++i) {
        if (text == kNames[i])
            return weekday{i};
    }
    return std::nullopt;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char is required, since toupper() is undefined for negative char
    // values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return out;
}

template <class T>
bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

unsigned lastDayOf(year_month ym)
{
    return static_cast<unsigned>(year_month_day_last{ym.year(), month_day_last{ym.month()}}.day());
}

// Walks the periods of a rule (one day, week, month or year each) and lists the days each
// one holds, on the wall clock of the event's start.
class RuleDays {
public:
    RuleDays(const RecurrenceRule& rule, local_days start) : m_rule(rule), m_start(start), m_startDate(start) {}

    /// The first day of period `k`, or nothing past the last representable year. Fills `out`
    /// with the period's days in any order.
    std::optional<local_days> period(long long k, std::vector<local_days>& out) const
    {
        out.clear();
        // Counted from the start's own period: with an interval of 2, k = 3 lies six periods after
        // it.
        const long long step = k * m_rule.interval;
        switch (m_rule.frequency) {
        case Frequency::Daily: {
            const local_days d = m_start + days{step};
            // A daily rule has one candidate per period, so every BY part can only drop it. An
            // ordinal in BYDAY has no effect here.
            if (passesLimits(d, true))
                out.push_back(d);
            return d;
        }
        case Frequency::Weekly: {
            // Subtracting weekdays gives 0 to 6 days, wrapping round the week, so the week begins
            // on or before the start. A Wednesday start with Monday as week start goes back 2
            // days. With an interval above 1 the week start decides which days share a week, and
            // so which are skipped.
            const local_days weekBegin = m_start - (weekday{m_start} - m_rule.weekStart) + weeks{step};
            if (m_rule.byDay.empty()) {
                out.push_back(weekBegin + (weekday{m_start} - m_rule.weekStart));
            } else {
                for (const WeekdayNum& w : m_rule.byDay)
                    out.push_back(weekBegin + (w.day - m_rule.weekStart));
            }
            // The weekday check is off because the days were already built from BYDAY or from the
            // start's weekday.
            std::erase_if(out, [this](local_days d) { return !passesLimits(d, false); });
            return weekBegin;
        }
        case Frequency::Monthly: {
            // Months are numbered from year 0. November 2024 plus 3 is 2024 * 12 + 10 + 3 = 24301;
            // divided by 12 that is year 2025 with remainder 1, which is February.
            const long long index = static_cast<int>(m_startDate.year()) * 12LL
                                    + (static_cast<unsigned>(m_startDate.month()) - 1) + step;
            if (index / 12 > kLastYear)
                return std::nullopt;
            const year_month ym{year{static_cast<int>(index / 12)}, month{static_cast<unsigned>(index % 12 + 1)}};
            // A month left out by BYMONTH yields no days, but its first day is still returned so
            // that the caller's walk goes on.
            if (m_rule.byMonth.empty() || contains(m_rule.byMonth, static_cast<int>(static_cast<unsigned>(ym.month()))))
                monthDays(ym, out);
            return local_days{ym / 1};
        }
        case Frequency::Yearly: {
            const long long y = static_cast<int>(m_startDate.year()) + step;
            if (y > kLastYear)
                return std::nullopt;
            yearDays(year{static_cast<int>(y)}, out);
            return local_days{year{static_cast<int>(y)} / January / 1};
        }
        }
        return std::nullopt;
    }

private:
    // BYxxx parts that narrow the days a daily or weekly rule gives.
    bool passesLimits(local_days d, bool checkWeekday) const
    {
        const year_month_day ymd{d};
        if (!m_rule.byMonth.empty() && !contains(m_rule.byMonth, static_cast<int>(static_cast<unsigned>(ymd.month()))))
            return false;
        if (!m_rule.byMonthDay.empty()) {
            const int dom = static_cast<int>(static_cast<unsigned>(ymd.day()));
            // The same day counted from the end: in a month of 31 days, the 31st is 31 - 31 - 1 =
            // -1 and the 30th is -2.
            const int fromEnd = dom - static_cast<int>(lastDayOf(ymd.year() / ymd.month())) - 1;
            if (!contains(m_rule.byMonthDay, dom) && !contains(m_rule.byMonthDay, fromEnd))
                return false;
        }
        if (checkWeekday && !m_rule.byDay.empty()) {
            const weekday wd{d};
            return std::any_of(m_rule.byDay.begin(), m_rule.byDay.end(), [wd](const WeekdayNum& w) { return w.day == wd; });
        }
        return true;
    }

    // Tells whether a day is the ordinal-th of its weekday in its month. The 15th gives 14 / 7 + 1
    // = 3, the third. From the end, the 25th of 31 gives 6 / 7 + 1 = 1, which matches -1, the
    // last.
    static bool isNthInMonth(local_days d, int ordinal)
    {
        const year_month_day ymd{d};
        const int dom = static_cast<int>(static_cast<unsigned>(ymd.day()));
        if (ordinal > 0)
            return (dom - 1) / 7 + 1 == ordinal;
        const int last = static_cast<int>(lastDayOf(ymd.year() / ymd.month()));
        return (last - dom) / 7 + 1 == -ordinal;
    }

    // Every `w` of the days [first, last], or only its ordinal-th one counted from either end.
    static void weekdaysIn(local_days first, local_days last, const WeekdayNum& w, std::vector<local_days>& out)
    {
        // Weekday differences wrap to 0 to 6, so both matches lie at most 6 days inside the range.
        // If the first day is a Thursday, Monday is 4 days on, the 5th.
        const local_days firstMatch = first + (w.day - weekday{first});
        const local_days lastMatch = last - (weekday{last} - w.day);
        if (w.ordinal == 0) {
            for (local_days d = firstMatch; d <= last; d += days{7})
                out.push_back(d);
        } else if (w.ordinal > 0) {
            // A fifth Monday in a month with only four lands past the last day and is dropped, not
            // moved to another week.
            const local_days d = firstMatch + weeks{w.ordinal - 1};
            if (d <= last)
                out.push_back(d);
        } else {
            // Ordinal -1 goes back 0 weeks from the last match, -2 one week.
            const local_days d = lastMatch - weeks{-w.ordinal - 1};
            if (d >= first)
                out.push_back(d);
        }
    }

    // BYMONTHDAY leads and BYDAY then narrows it, so 13 with FR gives only Fridays the 13th. BYDAY
    // alone lists weekdays, and with neither part the start's day of the month is used.
    void monthDays(year_month ym, std::vector<local_days>& out) const
    {
        const int last = static_cast<int>(lastDayOf(ym));
        if (!m_rule.byMonthDay.empty()) {
            for (int md : m_rule.byMonthDay) {
                // In a month of 30 days, -1 becomes 30 + 1 - 1 = 30, while -31 becomes 0 and is
                // skipped, as is day 31.
                const int dom = md > 0 ? md : last + 1 + md;
                if (dom < 1 || dom > last)
                    continue;
                const local_days d{ym / day{static_cast<unsigned>(dom)}};
                const weekday wd{d};
                if (m_rule.byDay.empty()
                    || std::any_of(m_rule.byDay.begin(), m_rule.byDay.end(), [&](const WeekdayNum& w) {
                           return w.day == wd && (w.ordinal == 0 || isNthInMonth(d, w.ordinal));
                       }))
                    out.push_back(d);
            }
        } else if (!m_rule.byDay.empty()) {
            const local_days first{ym / 1};
            const local_days lastDay{ym / day{static_cast<unsigned>(last)}};
            for (const WeekdayNum& w : m_rule.byDay)
                weekdaysIn(first, lastDay, w, out);
        } else if (static_cast<int>(static_cast<unsigned>(m_startDate.day())) <= last) {
            // A start on the 31st gives nothing in shorter months; it is not moved to their last
            // day.
            out.push_back(local_days{ym / m_startDate.day()});
        }
    }

    void yearDays(year y, std::vector<local_days>& out) const
    {
        // With BYMONTH each named month is treated like a month of a monthly rule, so ordinals in
        // BYDAY count within that month.
        if (!m_rule.byMonth.empty()) {
            for (int m : m_rule.byMonth) {
                const year_month ym{y, month{static_cast<unsigned>(m)}};
                if (m_rule.byMonthDay.empty() && m_rule.byDay.empty()) {
                    if (static_cast<unsigned>(m_startDate.day()) <= lastDayOf(ym))
                        out.push_back(local_days{ym / m_startDate.day()});
                } else {
                    monthDays(ym, out);
                }
            }
        } else if (!m_rule.byMonthDay.empty()) {
            for (unsigned m = 1; m <= 12; ++m)
                monthDays(y / month{m}, out);
        } else if (!m_rule.byDay.empty()) {
            // Ordinals count within the year when no month is named.
            for (const WeekdayNum& w : m_rule.byDay)
                weekdaysIn(local_days{y / January / 1}, local_days{y / December / 31}, w, out);
        } else {
            // A start on 29 February is not a valid date in common years, so the rule gives days
            // in leap years only.
            const year_month_day d{y, m_startDate.month(), m_startDate.day()};
            if (d.ok())
                out.push_back(local_days{d});
        }
    }

    // Held by reference, so the rule must outlive this object.
    const RecurrenceRule& m_rule;
    local_days m_start;
    year_month_day m_startDate;
};

// Expands one set for one window. It keeps references to the set and the resolver, which must
// outlive it, and is meant for a single run(), because the result is moved out.
class Expander {
public:
    Expander(const RecurrenceSet& set, sys_seconds windowStart, sys_seconds windowEnd, const ZoneResolver& zones)
        : m_set(set), m_windowStart(windowStart), m_windowEnd(windowEnd), m_zones(zones),
          m_windowStartWall(windowStart.time_since_epoch()), m_windowEndWall(windowEnd.time_since_epoch())
    {
    }

    std::vector<Occurrence> run()
    {
        generate();
        for (std::size_t i = 0; i < m_set.overrides.size(); ++i) {
            // A cancelled override adds nothing here, yet consider() still uses its recurrenceId
            // to remove the generated instance.
            const OccurrenceOverride& o = m_set.overrides[i];
            if (o.cancelled)
                continue;
            const sys_seconds start = toInstant(o.start, m_zones);
            const sys_seconds end = endOf(o.start, o.length, start);
            // Judged by the override's own time, so an instance moved into the window appears even
            // if its original time lies outside. The index stored with it leads back to the
            // override.
            if (overlaps(start, end))
                m_out.push_back({start, end, o.start.form == TimeForm::Date, toInstant(o.recurrenceId, m_zones), i});
        }
        // Sorting is needed because overrides are appended last. Being stable, it leaves a
        // generated occurrence before an override with the same start.
        std::stable_sort(m_out.begin(), m_out.end(),
                         [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
        return std::move(m_out);
    }

private:
    IcalTime onStartClock(local_seconds wall) const { return {wall, m_set.start.form, m_set.start.tzid}; }

    // The nominal part is added on the wall clock and the exact part to the instant. Across a
    // clock change a nominal day therefore ends at the same time of day, though it may last 23 or
    // 25 hours, while 24 exact hours stay 24 hours. A negative length is cut to zero.
    sys_seconds endOf(const IcalTime& start, const EventLength& length, sys_seconds startInstant) const
    {
        const sys_seconds end =
            toInstant(IcalTime{start.local + length.nominal, start.form, start.tzid}, m_zones) + length.exact;
        return std::max(end, startInstant);
    }

    bool overlaps(sys_seconds start, sys_seconds end) const
    {
        if (start >= m_windowEnd)
            return false;
        // The window includes its start but not its end. An event that ends exactly at the
        // window's start is left out, but one of zero length at that moment is kept.
        return end > m_windowStart || (end == start && start >= m_windowStart);
    }

    // Whether a generated start could overlap the window, judged on the wall clock alone so
    // that far-away occurrences cost no zone lookup.
    bool nearWindow(local_seconds wall) const
    {
        // Negative lengths count as zero, as in endOf(). The margin absorbs the unknown zone
        // offset, so this test may let too much through, and overlaps() makes the exact decision.
        const seconds length = std::max(m_set.length.nominal + m_set.length.exact, seconds{0});
        return wall + length + kMargin >= m_windowStartWall && wall - kMargin < m_windowEndWall;
    }

    bool isInstance(local_seconds wall, const IcalTime& id) const
    {
        // When either side is a bare date, the whole day matches, whatever the time of day.
        if (id.form == TimeForm::Date || m_set.start.form == TimeForm::Date)
            return floor<days>(wall) == floor<days>(id.local);
        const bool sameClock = id.form == m_set.start.form && id.tzid == m_set.start.tzid;
        if (sameClock)
            return wall == id.local;
        // Different clocks are compared as instants: an exception at 08:00 UTC removes a 09:00
        // start in a zone one hour ahead.
        return toInstant(onStartClock(wall), m_zones) == toInstant(id, m_zones);
    }

    // Requires a rule with an end, which generate() checks first. The end itself is still
    // included, as all comparisons are strict.
    bool afterUntil(local_seconds wall) const
    {
        const IcalTime& until = *m_set.rule->until;
        if (until.form == TimeForm::Date || m_set.start.form == TimeForm::Date)
            return floor<days>(wall) > floor<days>(until.local);
        const bool sameClock = until.form == m_set.start.form && until.tzid == m_set.start.tzid;
        // More than the margin away from the end, no zone offset can change the answer, so the
        // lookup is skipped.
        if (sameClock || wall < until.local - kMargin || wall > until.local + kMargin)
            return wall > until.local;
        return toInstant(onStartClock(wall), m_zones) > toInstant(until, m_zones);
    }

    // Adds the occurrence starting at `wall` unless it is excluded, overridden or outside the
    // window. The cheap window test comes first, so that distant starts are not checked against
    // the lists.
    void consider(local_seconds wall)
    {
        if (!nearWindow(wall))
            return;
        for (const IcalTime& exception : m_set.exceptions) {
            if (isInstance(wall, exception))
                return;
        }
        for (const OccurrenceOverride& o : m_set.overrides) {
            if (isInstance(wall, o.recurrenceId))
                return;
        }
        const IcalTime occurrence = onStartClock(wall);
        const sys_seconds start = toInstant(occurrence, m_zones);
        const sys_seconds end = endOf(occurrence, m_set.length, start);
        if (overlaps(start, end))
            m_out.push_back({start, end, m_set.start.form == TimeForm::Date, start, std::nullopt});
    }

    // Walks the rule from the start in ascending order until the count, the end date or the
    // window's end is reached. The interval must be at least 1, as parseRecurrenceRule() ensures;
    // with 0 the period would not advance.
    void generate()
    {
        const local_seconds first = m_set.start.local;
        // The event's own start is an occurrence even if the rule would not give that day, and it
        // uses up the first of the count.
        consider(first);
        if (!m_set.rule)
            return;
        const RecurrenceRule& rule = *m_set.rule;
        long long produced = 1;
        if (rule.count && produced >= *rule.count)
            return;
        const local_days startDay = floor<days>(first);
        const seconds timeOfDay = first - startDay;
        // The margin keeps starts whose wall-clock day is after the window's last UTC day but
        // whose instant may still fall inside it.
        const local_days lastDay = floor<days>(m_windowEndWall) + kMargin;
        RuleDays ruleDays(rule, startDay);
        std::vector<local_days> candidates;
        for (long long k = 0;; ++k) {
            const std::optional<local_days> periodStart = ruleDays.period(k, candidates);
            if (!periodStart || *periodStart > lastDay)
                return;
            // Order matters because the loop below returns at the first day past a limit.
            // Duplicates, as from "MO,1MO", would otherwise be listed twice and use up the count.
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            for (local_days d : candidates) {
                const local_seconds wall = d + timeOfDay;
                // The first period may hold days before the start, and the start itself has
                // already been considered.
                if (wall <= first)
                    continue;
                if (d > lastDay || (rule.until && afterUntil(wall)))
                    return;
                consider(wall);
                // Counts every start the rule gives, including those consider() dropped: a count
                // of 3 with one exception leaves two occurrences, not three.
                if (rule.count && ++produced >= *rule.count)
                    return;
            }
        }
    }

    const RecurrenceSet& m_set;
    sys_seconds m_windowStart;
    sys_seconds m_windowEnd;
    const ZoneResolver& m_zones;
    // The window's UTC bounds read as if they were wall-clock times. They are comparable with real
    // wall times only when kMargin is allowed for.
    local_seconds m_windowStartWall;
    local_seconds m_windowEndWall;
    std::vector<Occurrence> m_out;
};

} // namespace

sys_seconds toInstant(const IcalTime& time, const ZoneResolver& zones)
{
    switch (time.form) {
    case TimeForm::Utc:
        // A UTC wall time already is the instant, so only its type changes and the resolver is not
        // asked.
        return sys_seconds{time.local.time_since_epoch()};
    case TimeForm::Zoned:
        return zones(time.local, time.tzid);
    case TimeForm::Date:
    case TimeForm::Floating:
        break;
    }
    // Dates and floating times belong to no named zone, so the resolver is called without a name
    // and settles which clock applies.
    return zones(time.local, std::string());
}

// Accepts three shapes by length: 8 characters for a date, 15 for a local date-time and 16 with a
// final Z for UTC.
Result<IcalTime> parseIcalTime(std::string_view text, const std::string& tzid)
{
    const Error bad{"\"" + std::string(text) + "\" is not an iCalendar date or date-time"};
    int y = 0, mo = 0, d = 0;
    if (text.size() < 8 || !readNumber(text, 0, 4, y) || !readNumber(text, 4, 2, mo) || !readNumber(text, 6, 2, d))
        return bad;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Rejects days the calendar does not have: "20230229" fails while "20240229" passes.
    if (!date.ok())
        return bad;
    IcalTime time;
    time.local = local_days{date};
    if (text.size() == 8) {
        time.form = TimeForm::Date;
        return time;
    }
    int h = 0, mi = 0, s = 0;
    if (text.size() < 15 || text[8] != 'T' || !readNumber(text, 9, 2, h) || !readNumber(text, 11, 2, mi)
        || !readNumber(text, 13, 2, s) || h > 23 || mi > 59 || s > 60)
        return bad;
    // A leap second reads as the last second of its minute.
    time.local += hours{h} + minutes{mi} + seconds{std::min(s, 59)};
    // A final Z takes precedence over `tzid`, which is then not stored.
    if (text.size() == 16 && (text[15] == 'Z' || text[15] == 'z')) {
        time.form = TimeForm::Utc;
    } else if (text.size() == 15) {
        time.form = tzid.empty() ? TimeForm::Floating : TimeForm::Zoned;
        time.tzid = tzid;
    } else {
        return bad;
    }
    return time;
}

EventLength lengthBetween(const IcalTime& start, const IcalTime& end, const ZoneResolver& zones)
{
    const auto ownClock = [](TimeForm f) { return f == TimeForm::Date || f == TimeForm::Floating; };
    // On a shared clock the difference is nominal, so 09:00 to 17:00 remains that on days when the
    // clock changes. Otherwise both ends are resolved and the elapsed time is exact. An end before
    // the start gives a negative length, which endOf() handles.
    if ((start.form == end.form && start.tzid == end.tzid) || (ownClock(start.form) && ownClock(end.form)))
        return {end.local - start.local, seconds{0}};
    return {seconds{0}, toInstant(end, zones) - toInstant(start, zones)};
}

// Weeks and days go into the nominal part, hours, minutes and seconds into the exact one:
// "P1DT2H30M" becomes 1 day and 9000 seconds. Repeated units add up.
Result<EventLength> parseDuration(std::string_view text)
{
    const Error bad{"\"" + std::string(text) + "\" is not an iCalendar duration"};
    std::size_t i = 0;
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        sign = text[i++] == '-' ? -1 : 1;
    if (i >= text.size() || (text[i] != 'P' && text[i] != 'p'))
        return bad;
    ++i;
    EventLength length;
    bool inTime = false;
    bool any = false;
    while (i < text.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        // A second T is not taken here; it reaches the digit scan below, finds no digits and is
        // refused.
        if (c == 'T' && !inTime) {
            inTime = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // Needs at least one digit, a unit letter after the digits, and no more than 9 digits so
        // that the value fits an int.
        if (end == i || end == text.size() || end - i > 9)
            return bad;
        int value = 0;
        readNumber(text, i, end - i, value);
        const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
        // M is accepted only after T, as minutes, so "P1M" is refused rather than read as a month.
        if (unit == 'W' && !inTime)
            length.nominal += weeks{value};
        else if (unit == 'D' && !inTime)
            length.nominal += days{value};
        else if (unit == 'H' && inTime)
            length.exact += hours{value};
        else if (unit == 'M' && inTime)
            length.exact += minutes{value};
        else if (unit == 'S' && inTime)
            length.exact += seconds{value};
        else
            return bad;
        any = true;
        i = end + 1;
    }
    // Refuses text without a single amount, such as "P" or "PT".
    if (!any)
        return bad;
    length.nominal *= sign;
    length.exact *= sign;
    return length;
}

// Reads NAME=VALUE parts separated by semicolons, in whatever order they come. Empty parts are
// skipped, so a trailing semicolon does no harm. If a name is repeated, single values are replaced
// and BY lists grow.
Result<RecurrenceRule> parseRecurrenceRule(std::string_view text)
{
    RecurrenceRule rule;
    bool hasFrequency = false;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(';', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty())
            continue;
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos)
            return Error{"the recurrence rule part \"" + std::string(part) + "\" has no value"};
        const std::string name = upper(part.substr(0, eq));
        const std::string value = upper(part.substr(eq + 1));
        const Error badValue{"the recurrence rule's " + name + " \"" + std::string(part.substr(eq + 1))
                             + "\" cannot be read"};
        // The items are views into `value`, which must stay alive and unchanged while they are
        // read. There is at least one item, possibly empty, so "BYDAY=" is refused instead of
        // giving an empty list.
        std::vector<std::string_view> items;
        for (std::size_t b = 0; b <= value.size();) {
            std::size_t e = value.find(',', b);
            if (e == std::string::npos)
                e = value.size();
            items.push_back(std::string_view(value).substr(b, e - b));
            b = e + 1;
        }
        if (name == "FREQ") {
            if (value == "DAILY")
                rule.frequency = Frequency::Daily;
            else if (value == "WEEKLY")
                rule.frequency = Frequency::Weekly;
            else if (value == "MONTHLY")
                rule.frequency = Frequency::Monthly;
            else if (value == "YEARLY")
                rule.frequency = Frequency::Yearly;
            else
                return Error{"the recurrence frequency " + value + " is not followed"};
            hasFrequency = true;
        } else if (name == "INTERVAL" || name == "COUNT") {
            const std::optional<int> n = readInt(value);
            // Values below 1 are refused here because generate() relies on an interval that moves
            // forward.
            if (!n || *n < 1)
                return badValue;
            if (name == "INTERVAL")
                rule.interval = *n;
            else
                rule.count = *n;
        } else if (name == "UNTIL") {
            // Read without a zone name, so the end is a date, a floating time or a UTC time;
            // afterUntil() reconciles it with the start's clock.
            Result<IcalTime> until = parseIcalTime(value);
            if (!until.ok())
                return badValue;
            rule.until = until.value();
        } else if (name == "WKST") {
            const std::optional<weekday> wd = readWeekday(value);
            if (!wd)
                return badValue;
            rule.weekStart = *wd;
        } else if (name == "BYDAY") {
            for (std::string_view item : items) {
                if (item.size() < 2)
                    return badValue;
                // The last two letters are the weekday and what stands before them is the ordinal:
                // "-1FR" gives Friday with -1.
                const std::optional<weekday> wd = readWeekday(item.substr(item.size() - 2));
                const std::string_view ordinalText = item.substr(0, item.size() - 2);
                const std::optional<int> ordinal = ordinalText.empty() ? std::optional<int>(0) : readInt(ordinalText);
                // A written 0 is refused because 0 is stored for a weekday without an ordinal,
                // meaning every one. The bound of 53 covers ordinals counted within a year.
                if (!wd || !ordinal || *ordinal < -53 || *ordinal > 53 || (!ordinalText.empty() && *ordinal == 0))
                    return badValue;
                rule.byDay.push_back({*wd, *ordinal});
            }
        } else if (name == "BYMONTHDAY" || name == "BYMONTH") {
            const int limit = name == "BYMONTH" ? 12 : 31;
            for (std::string_view item : items) {
                const std::optional<int> n = readInt(item);
                // Negative values count from the end of the month and are therefore allowed for
                // BYMONTHDAY only; yearDays() turns BYMONTH values straight into months.
                if (!n || *n == 0 || *n > limit || *n < (name == "BYMONTH" ? 1 : -31))
                    return badValue;
                (name == "BYMONTH" ? rule.byMonth : rule.byMonthDay).push_back(*n);
            }
        } else {
            // An unsupported part such as BYSETPOS fails the whole rule, since ignoring it would
            // produce the wrong days.
            return Error{"the recurrence rule part " + name + " is not followed"};
        }
    }
    if (!hasFrequency)
        return Error{"the recurrence rule has no FREQ"};
    return rule;
}

std::vector<Occurrence> expand(const RecurrenceSet& set, sys_seconds windowStart, sys_seconds windowEnd,
                               const ZoneResolver& zones)
{
    return Expander(set, windowStart, windowEnd, zones).run();
}

} // namespace NotchCore
