/*
 * Checks how recurrence text is parsed and expanded into the occurrences that overlap a time
 * window, and how event lengths are measured. The helpers turn short texts into times and rules,
 * hand them to expand with resolve as the time-zone lookup, and turn the resulting instants back
 * into UTC text for comparison. Since resolve holds its own fixed offsets, the results do not
 * depend on the machine's zone. A wall-clock time without a zone name is one hour ahead of UTC, so
 * 09:00 is expected as 0800Z.
 */
#include "NotchCore/Recurrence.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace NotchCore;
using namespace std::chrono;

namespace {

// The user's own zone is one hour east of UTC; "Test/Plus5" is five hours east; "Test/Dst"
// is five hours west with daylight saving (four hours west) from 10 March 2024, 02:00 until
// 3 November 2024, 02:00 on its wall clock (gaps and repeats do not matter here).
sys_seconds resolve(local_seconds wall, const std::string& tzid)
{
    // An empty zone name passes the branches below and keeps this one hour. An unexpected name is
    // reported and keeps it too, so the test goes on after the failure.
    hours offset{1};
    if (tzid == "Test/Plus5") {
        offset = hours{5};
    } else if (tzid == "Test/Dst") {
        const local_seconds from = local_days{2024y / March / 10} + 2h;
        const local_seconds to = local_days{2024y / November / 3} + 2h;
        offset = wall >= from && wall < to ? hours{-4} : hours{-5};
    } else if (!tzid.empty()) {
        ADD_FAILURE() << "unexpected zone " << tzid;
    }
    // Offsets are positive to the east, so they are subtracted: 09:00 at one hour east is 08:00
    // UTC, and 09:00 at five hours west is 14:00 UTC.
    return sys_seconds{wall.time_since_epoch() - offset};
}

// Parses a time or date inside a table row. The check is EXPECT because ASSERT works only in
// functions that return void; after a failure the default value lets the remaining rows run.
IcalTime t(std::string_view text, const std::string& tzid = {})
{
    Result<IcalTime> time = parseIcalTime(text, tzid);
    EXPECT_TRUE(time.ok()) << text;
    return time.ok() ? time.value() : IcalTime{};
}

sys_seconds utc(std::string_view text)
{
    return toInstant(t(text), resolve);
}

std::string show(sys_seconds s)
{
    // Rounding down, not towards zero, keeps the time of day from going negative for instants
    // before 1970.
    const auto day = floor<days>(s);
    const year_month_day ymd{day};
    const hh_mm_ss time{s - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
    return text;
}

RecurrenceRule rule(std::string_view text)
{
    Result<RecurrenceRule> r = parseRecurrenceRule(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message);
    return r.ok() ? r.value() : RecurrenceRule{};
}

struct ExpandCase {
    const char* what;
    IcalTime start;
    const char* rrule; // empty for a single event
    std::vector<IcalTime> exdates;
    std::vector<OccurrenceOverride> overrides;
    const char* windowStart;
    const char* windowEnd;
    std::vector<std::string> starts; // expected starts, UTC, minutes
    // The first part is nominal, counted on the wall clock, and the second is exact elapsed time.
    EventLength length{0s, 1h};
};

std::vector<std::string> starts(const ExpandCase& c)
{
    RecurrenceSet set;
    set.start = c.start;
    set.length = c.length;
    // With no rule set, the set stands for the start alone.
    if (*c.rrule)
        set.rule = rule(c.rrule);
    set.exceptions = c.exdates;
    set.overrides = c.overrides;
    std::vector<std::string> out;
    for (const Occurrence& o : expand(set, utc(c.windowStart), utc(c.windowEnd), resolve))
        out.push_back(show(o.start));
    return out;
}

} // namespace

// The window picks by overlap, not by start: an event from 08:00 to 09:00 UTC on 10 January is
// over before a window that opens at 12:00, while a five-hour event from 08:00 still runs at
// 10:00. Overrides are judged by their new time, so the one for 20 January, moved to the 2nd, must
// show in a window that holds only the 2nd. Exclusions and overrides match by instant: 04:00 UTC
// names the 09:00 start five hours east.
TEST(Recurrence, ExpandsRulesIntoTheWindow)
{
    // Some rows turn on one detail. With weeks starting on Sunday, Friday 5 January belongs to the
    // week of 31 December, so the next active week is 14 to 20 January and gives the 14th and
    // 19th; Monday weeks would give the 7th and 19th. BYMONTHDAY=15 with BYDAY=FR needs both to
    // match. The first Monday of 2024 is 1 January, so the 20th is 19 weeks later, 13 May. An
    // excluded day uses up one of COUNT, so 4 leaves three starts.
    const std::vector<ExpandCase> cases = {
        {"daily, counted", t("20240101T090000"), "FREQ=DAILY;COUNT=3", {}, {}, "20240101T000000Z", "20240110T000000Z",
         {"20240101T0800Z", "20240102T0800Z", "20240103T0800Z"}},
        {"every other day until an inclusive UTC end", t("20240101T090000"), "FREQ=DAILY;INTERVAL=2;UNTIL=20240107T080000Z",
         {}, {}, "20240101T000000Z", "20240131T000000Z",
         {"20240101T0800Z", "20240103T0800Z", "20240105T0800Z", "20240107T0800Z"}},
        {"daily on weekend days only", t("20240106T090000"), "FREQ=DAILY;BYDAY=SA,SU", {}, {}, "20240101T000000Z",
         "20240110T000000Z", {"20240106T0800Z", "20240107T0800Z"}},
        {"weekly on three days", t("20240101T090000"), "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=5", {}, {}, "20240101T000000Z",
         "20240131T000000Z", {"20240101T0800Z", "20240103T0800Z", "20240105T0800Z", "20240108T0800Z", "20240110T0800Z"}},
        {"fortnightly on two days", t("20240102T090000"), "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", {}, {},
         "20240101T000000Z", "20240120T000000Z",
         {"20240102T0800Z", "20240104T0800Z", "20240116T0800Z", "20240118T0800Z"}},
        {"fortnightly with the week starting on Sunday", t("20240105T090000"), "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,FR;WKST=SU",
         {}, {}, "20240101T000000Z", "20240125T000000Z", {"20240105T0800Z", "20240114T0800Z", "20240119T0800Z"}},
        {"monthly on the 31st skips short months", t("20240131T090000"), "FREQ=MONTHLY;COUNT=4", {}, {},
         "20240101T000000Z", "20241231T000000Z",
         {"20240131T0800Z", "20240331T0800Z", "20240531T0800Z", "20240731T0800Z"}},
        {"monthly on the last Friday", t("20240126T090000"), "FREQ=MONTHLY;BYDAY=-1FR", {}, {}, "20240101T000000Z",
         "20240401T000000Z", {"20240126T0800Z", "20240223T0800Z", "20240329T0800Z"}},
        {"monthly on the second Monday", t("20240108T090000"), "FREQ=MONTHLY;BYDAY=2MO;COUNT=3", {}, {},
         "20240101T000000Z", "20241231T000000Z", {"20240108T0800Z", "20240212T0800Z", "20240311T0800Z"}},
        {"monthly on the last day", t("20240131T090000"), "FREQ=MONTHLY;BYMONTHDAY=-1", {}, {}, "20240101T000000Z",
         "20240401T000000Z", {"20240131T0800Z", "20240229T0800Z", "20240331T0800Z"}},
        {"monthly on Friday the 15th", t("20240315T090000"), "FREQ=MONTHLY;BYMONTHDAY=15;BYDAY=FR", {}, {},
         "20240101T000000Z", "20250101T000000Z", {"20240315T0800Z", "20241115T0800Z"}},
        {"monthly in some months only", t("20240110T090000"), "FREQ=MONTHLY;BYMONTH=1,4", {}, {}, "20240101T000000Z",
         "20250201T000000Z", {"20240110T0800Z", "20240410T0800Z", "20250110T0800Z"}},
        {"yearly on 29 February", t("20240229T090000"), "FREQ=YEARLY;COUNT=2", {}, {}, "20240101T000000Z",
         "20300101T000000Z", {"20240229T0800Z", "20280229T0800Z"}},
        {"yearly on the last Sunday of March", t("20240331T090000"), "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", {}, {},
         "20240101T000000Z", "20260101T000000Z", {"20240331T0800Z", "20250330T0800Z"}},
        {"yearly in two months", t("20240115T090000"), "FREQ=YEARLY;BYMONTH=1,7", {}, {}, "20240101T000000Z",
         "20250201T000000Z", {"20240115T0800Z", "20240715T0800Z", "20250115T0800Z"}},
        {"yearly on the 20th Monday of the year", t("20240513T090000"), "FREQ=YEARLY;BYDAY=20MO", {}, {},
         "20240101T000000Z", "20260101T000000Z", {"20240513T0800Z", "20250519T0800Z"}},
        {"an excluded day still counts", t("20240101T090000"), "FREQ=DAILY;COUNT=4", {t("20240102T090000")}, {},
         "20240101T000000Z", "20240110T000000Z", {"20240101T0800Z", "20240103T0800Z", "20240104T0800Z"}},
        {"an exclusion given in UTC", t("20240101T090000", "Test/Plus5"), "FREQ=DAILY;COUNT=3", {t("20240102T040000Z")},
         {}, "20240101T000000Z", "20240110T000000Z", {"20240101T0400Z", "20240103T0400Z"}},
        {"a zoned start keeps its wall-clock time across daylight saving", t("20240308T090000", "Test/Dst"),
         "FREQ=DAILY;COUNT=4", {}, {}, "20240301T000000Z", "20240320T000000Z",
         {"20240308T1400Z", "20240309T1400Z", "20240310T1300Z", "20240311T1300Z"}},
        {"a UTC start repeats in UTC", t("20240101T100000Z"), "FREQ=DAILY;COUNT=2", {}, {}, "20240101T000000Z",
         "20240110T000000Z", {"20240101T1000Z", "20240102T1000Z"}},
        {"only the occurrences that overlap the window", t("20200106T090000"), "FREQ=DAILY", {}, {},
         "20240110T120000Z", "20240112T000000Z", {"20240111T0800Z"}},
        {"an occurrence running into the window", t("20240101T090000"), "FREQ=DAILY", {}, {}, "20240102T100000Z",
         "20240103T000000Z", {"20240102T0800Z"}, {0s, 5h}},
        {"a single event outside the window", t("20240101T090000"), "", {}, {}, "20240102T000000Z", "20240103T000000Z",
         {}},
        {"a zero-length event at the window's start", t("20240102T010000"), "", {}, {}, "20240102T000000Z",
         "20240103T000000Z", {"20240102T0000Z"}, {0s, 0s}},
        {"a moved occurrence", t("20240101T090000"), "FREQ=DAILY;COUNT=5", {},
         {{t("20240103T090000"), t("20240103T150000"), {0s, 1h}, false}}, "20240101T000000Z", "20240105T000000Z",
         {"20240101T0800Z", "20240102T0800Z", "20240103T1400Z", "20240104T0800Z"}},
        {"an occurrence moved into the window from outside it", t("20240101T090000"), "FREQ=DAILY;COUNT=30", {},
         {{t("20240120T090000"), t("20240102T120000"), {0s, 1h}, false}}, "20240102T000000Z", "20240103T000000Z",
         {"20240102T0800Z", "20240102T1100Z"}},
        {"an occurrence moved out of the window", t("20240101T090000"), "FREQ=DAILY;COUNT=5", {},
         {{t("20240102T090000"), t("20240109T090000"), {0s, 1h}, false}}, "20240102T000000Z", "20240103T000000Z", {}},
        {"a cancelled occurrence", t("20240101T090000"), "FREQ=DAILY;COUNT=3", {},
         {{t("20240102T090000"), t("20240102T090000"), {0s, 1h}, true}}, "20240101T000000Z", "20240110T000000Z",
         {"20240101T0800Z", "20240103T0800Z"}},
        {"an override named by its UTC start", t("20240101T090000", "Test/Plus5"), "FREQ=DAILY;COUNT=3", {},
         {{t("20240102T040000Z"), t("20240102T120000", "Test/Plus5"), {0s, 1h}, false}}, "20240101T000000Z",
         "20240110T000000Z", {"20240101T0400Z", "20240102T0700Z", "20240103T0400Z"}},
    };
    for (const ExpandCase& c : cases)
        EXPECT_EQ(starts(c), c.starts) << c.what;
}

TEST(Recurrence, AllDayEventsFollowTheLocalDay)
{
    RecurrenceSet set;
    set.start = t("20240101");
    set.length = parseDuration("P1D").value();
    // The end date is inclusive: the rule gives 1, 8 and 15 January, and the exclusion below takes
    // out the 8th, which leaves two.
    set.rule = rule("FREQ=WEEKLY;UNTIL=20240115");
    set.exceptions = {t("20240108")};
    const auto got = expand(set, utc("20240101T000000Z"), utc("20240201T000000Z"), resolve);
    ASSERT_EQ(got.size(), 2u);
    // Midnight of the user's own zone, one hour east of UTC.
    EXPECT_EQ(show(got[0].start), "20231231T2300Z");
    EXPECT_EQ(show(got[0].end), "20240101T2300Z");
    EXPECT_TRUE(got[0].allDay);
    EXPECT_EQ(show(got[1].start), "20240114T2300Z");

    // A day that began before the window still shows while it runs.
    const auto running = expand(set, utc("20240101T120000Z"), utc("20240102T000000Z"), resolve);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(show(running[0].start), "20231231T2300Z");
}

// An occurrence keeps the start the rule gave it as its recurrenceId, even when an override moves
// it, so the two can still be matched.
TEST(Recurrence, OverridesCarryTheirOriginalStart)
{
    RecurrenceSet set;
    set.start = t("20240101T090000");
    set.length = {0s, 1h};
    set.rule = rule("FREQ=DAILY;COUNT=3");
    set.overrides = {{t("20240102T090000"), t("20240102T130000"), {0s, 30min}, false}};
    const auto got = expand(set, utc("20240101T000000Z"), utc("20240110T000000Z"), resolve);
    ASSERT_EQ(got.size(), 3u);
    // The value is the override's index in set.overrides, so 0 means the first override and not
    // that there is none.
    EXPECT_EQ(got[1].override, std::optional<std::size_t>(0));
    EXPECT_EQ(show(got[1].recurrenceId), "20240102T0800Z");
    // The override's own 30 minutes count from its new start: 12:00 UTC gives 12:30, where the
    // set's one hour would give 13:00.
    EXPECT_EQ(show(got[1].end), "20240102T1230Z");
    EXPECT_EQ(got[2].override, std::nullopt);
    EXPECT_EQ(got[2].recurrenceId, got[2].start);
}

// lengthBetween gives a nominal length for two times on the same clock and an exact one otherwise.
// From 09:00 on 9 March to 09:00 on 10 March in Test/Dst just 23 hours pass, yet the nominal
// length is 24 hours. 09:00 five hours east is 04:00 UTC, so 09:00 UTC is exactly 5 hours later.
TEST(Recurrence, LengthsAndDurations)
{
    // The same wall clock: a nominal length, so a day across a daylight-saving change stays a day.
    EXPECT_EQ(lengthBetween(t("20240309T090000", "Test/Dst"), t("20240310T090000", "Test/Dst"), resolve),
              (EventLength{24h, 0s}));
    // Different clocks: the exact time between the two instants.
    EXPECT_EQ(lengthBetween(t("20240101T090000", "Test/Plus5"), t("20240101T090000Z"), resolve),
              (EventLength{0s, 5h}));
    EXPECT_EQ(lengthBetween(t("20240101"), t("20240103"), resolve), (EventLength{48h, 0s}));

    // Weeks and days go into the nominal part, hours, minutes and seconds into the exact part:
    // P1DT2H gives 24h and 2h. A nullopt means the text must be refused, as when hours come
    // without T (P1H), days come after it (PT1D), or nothing follows P or T.
    const std::vector<std::pair<const char*, std::optional<EventLength>>> durations = {
        {"PT1H30M", EventLength{0s, 90min}}, {"P1D", EventLength{24h, 0s}},       {"P2W", EventLength{336h, 0s}},
        {"P1DT2H", EventLength{24h, 2h}},     {"-PT15M", EventLength{0s, -15min}}, {"PT45S", EventLength{0s, 45s}},
        {"P", std::nullopt},                  {"PT", std::nullopt},               {"P1H", std::nullopt},
        {"1D", std::nullopt},                 {"PT1D", std::nullopt},             {"P1X", std::nullopt},
    };
    for (const auto& [text, expected] : durations) {
        const Result<EventLength> got = parseDuration(text);
        EXPECT_EQ(got.ok(), expected.has_value()) << text;
        if (got.ok() && expected) {
            EXPECT_EQ(got.value(), *expected) << text;
        }
    }
}

TEST(Recurrence, ReadsTimesAndRefusesWhatItCannotFollow)
{
    EXPECT_EQ(t("20240310").form, TimeForm::Date);
    EXPECT_EQ(t("20240310T090000").form, TimeForm::Floating);
    EXPECT_EQ(t("20240310T090000Z").form, TimeForm::Utc);
    const IcalTime zoned = t("20240310T090000", "Europe/Berlin");
    EXPECT_EQ(zoned.form, TimeForm::Zoned);
    EXPECT_EQ(zoned.tzid, "Europe/Berlin");
    for (const char* bad : {"2024031", "20240230", "20241301", "20240310T250000", "20240310T0900", "20240310X090000",
                            "20240310T090000ZZ", ""})
        EXPECT_FALSE(parseIcalTime(bad).ok()) << bad;

    const RecurrenceRule r = rule("freq=monthly;interval=2;byday=1MO,-2FR,TU;bymonthday=1,-1;bymonth=3;wkst=su;"
                                  "until=20241231T235959Z");
    EXPECT_EQ(r.frequency, Frequency::Monthly);
    EXPECT_EQ(r.interval, 2);
    // The number is the position in the month, counted from the end when negative, so -2FR is the
    // second last Friday; 0 stands for a weekday written without a number.
    EXPECT_EQ(r.byDay, (std::vector<WeekdayNum>{{Monday, 1}, {Friday, -2}, {Tuesday, 0}}));
    EXPECT_EQ(r.byMonthDay, (std::vector<int>{1, -1}));
    EXPECT_EQ(r.byMonth, (std::vector<int>{3}));
    EXPECT_EQ(r.weekStart, Sunday);
    ASSERT_TRUE(r.until.has_value());
    EXPECT_EQ(r.until->form, TimeForm::Utc);

    // Parts such as BYSETPOS or BYHOUR are refused and not skipped, since skipping them would give
    // wrong occurrences. INTERVAL=2 fails for want of FREQ, and an interval of 0 would never move
    // forward.
    for (const char* bad : {"FREQ=HOURLY", "FREQ=DAILY;BYSETPOS=-1", "FREQ=WEEKLY;BYHOUR=9", "INTERVAL=2",
                            "FREQ=DAILY;INTERVAL=0", "FREQ=MONTHLY;BYDAY=0MO", "FREQ=MONTHLY;BYDAY=XX",
                            "FREQ=MONTHLY;BYMONTHDAY=32", "FREQ=YEARLY;BYMONTH=13", "FREQ=DAILY;COUNT=",
                            "FREQ=DAILY;UNTIL=tomorrow", "FREQ=DAILY;X-NAME=1", "FREQ=DAILY;BOGUS"})
        EXPECT_FALSE(parseRecurrenceRule(bad).ok()) << bad;
}

// With neither COUNT nor UNTIL in these rules, the window's end is what must stop the expansion.
TEST(Recurrence, EndlessRulesStopAtTheWindow)
{
    RecurrenceSet set;
    // About 45,000 daily occurrences come before the window, and only the one at 08:00 UTC on 1
    // January 2024 may be returned.
    set.start = t("19000101T090000");
    set.length = {0s, 1h};
    set.rule = rule("FREQ=DAILY");
    EXPECT_EQ(expand(set, utc("20240101T000000Z"), utc("20240102T000000Z"), resolve).size(), 1u);
    // A rule that never matches a day ends with the window too.
    set.rule = rule("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30");
    EXPECT_EQ(expand(set, utc("20240101T000000Z"), utc("20240102T000000Z"), resolve).size(), 0u);
    // The second occurrence would fall in year 101900, past 32767, the largest that
    // std::chrono::year holds, so the step must end the expansion without wrapping back to an
    // earlier year.
    set.rule = rule("FREQ=YEARLY;INTERVAL=100000");
    EXPECT_EQ(expand(set, utc("20240101T000000Z"), utc("20240102T000000Z"), resolve).size(), 0u);
}
