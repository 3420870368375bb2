/*
 * Checks the wording of calendar events and the choice of the one to announce. Every time is built
 * from one fixed moment and passed in as an argument, so no clock is needed and the results do not
 * depend on the day of the run. The tables print the failing input beside each mismatch.
 */
#include "Features/Calendar/EventText.h"
#include "Features/Calendar/CalendarItem.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0));

// A negative start lies before kNow. The id doubles as the title, and the length is half an hour
// unless given.
CalendarItem item(const QString& id, qint64 startsInSeconds, qint64 lengthSeconds = 1800)
{
    CalendarItem e;
    e.id = id;
    e.title = id;
    e.start = kNow.addSecs(startsInSeconds);
    e.end = e.start.addSecs(lengthSeconds);
    e.calendarTitle = QStringLiteral("Work");
    return e;
}

TEST(EventText, DurationInWholeMinutesAndHours)
{
    // Seconds are cut off, not rounded: 3599 s is still 59m, and 7261 s is 2hr 1m. Whole hours
    // drop the minutes part.
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {0, "0m"},        {59, "0m"},           {45 * 60, "45m"},    {59 * 60 + 59, "59m"},
        {60 * 60, "1hr"}, {90 * 60, "1hr 30m"}, {24 * 3600, "24hr"}, {2 * 3600 + 61, "2hr 1m"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EventText::duration(row.seconds), row.text) << row.seconds;
}

TEST(EventText, StartsInRoundsUpToMinutesThenSaysNow)
{
    // Here a started minute counts in full: 61000 ms gives 2 min and 1 ms gives 1 min. From the
    // start onwards the text is Now.
    const struct {
        qint64 ms;
        const char* text;
    } rows[] = {
        {61000, "2 min"}, {30000, "1 min"}, {300000, "5 min"}, {0, "Now"}, {-10000, "Now"}, {1, "1 min"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EventText::startsIn(kNow.addMSecs(row.ms), kNow), row.text) << row.ms;
}

TEST(EventText, PlaceAndSymbolComeFromTheLinkElseTheLocationElseTheCalendar)
{
    CalendarItem e = item("standup", 60);
    EXPECT_EQ(e.place(), "Work");
    EXPECT_EQ(EventText::placeSymbol(e), "mappin");
    EXPECT_FALSE(e.hasMeeting());

    e.location = "Room 4";
    EXPECT_EQ(e.place(), "Room 4");

    e.meetingURL = QUrl("https://meet.example.org/abc-defg");
    EXPECT_EQ(e.place(), "meet.example.org");
    EXPECT_EQ(EventText::placeSymbol(e), "video");
    EXPECT_TRUE(e.hasMeeting());

    e.meetingURL = QUrl("https://bücher.example/call");
    // The host is given in its ASCII form, so an international name shows as punycode.
    EXPECT_EQ(e.place(), "xn--bcher-kva.example");

    // A link without a host names no place of its own.
    e.meetingURL = QUrl("tel:5551234");
    EXPECT_EQ(e.place(), "Room 4");
    // The symbol depends on the link being there, even when the place has fallen back to the
    // location.
    EXPECT_EQ(EventText::placeSymbol(e), "video");
}

TEST(EventText, UpcomingIsTheFirstDueEventThatIsNotDismissed)
{
    // This event spans kNow, so nothing but its all-day flag keeps it from being chosen.
    CalendarItem allDay = item("holiday", -3600, 86400);
    allDay.allDay = true;
    const CalendarItem ended = item("ended", -3600, 1800);
    // One second beyond the limit: an event is due from 600 s before its start.
    const CalendarItem later = item("later", 601);
    const CalendarItem atEdge = item("edge", 600);
    const CalendarItem started = item("started", -60);

    EXPECT_EQ(CalendarItem::upcoming({}, {}, kNow), std::nullopt);
    EXPECT_EQ(CalendarItem::upcoming({allDay, ended, later}, {}, kNow), std::nullopt);
    // List order decides, not the earlier start: edge begins after started but stands before it.
    EXPECT_EQ(CalendarItem::upcoming({allDay, ended, later, atEdge, started}, {}, kNow)->id, "edge");
    EXPECT_EQ(CalendarItem::upcoming({atEdge, started}, {"edge"}, kNow)->id, "started");
    EXPECT_EQ(CalendarItem::upcoming({atEdge, started}, {"edge", "started"}, kNow), std::nullopt);

    // An event that ends right now is over.
    EXPECT_EQ(CalendarItem::upcoming({item("done", -1800, 1800)}, {}, kNow), std::nullopt);
}

} // namespace
