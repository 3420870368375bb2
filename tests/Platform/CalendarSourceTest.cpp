/*
 * Checks which events a calendar source returns for a time window, and in what order, using a fake
 * that is filled by hand. One list of events covers the edges of the window, and a change of
 * access then has to empty the answer.
 */
#include "Platform/CalendarSource.h"

#include "FakeCalendarSource.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimeZone>

using Platform::CalendarEvent;

namespace {

// A time in March 2024 in UTC, so the machine's time zone and clock changes cannot move an event
// across the window's edge.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone::utc());
}

CalendarEvent event(const char* title, QDateTime start, QDateTime end, bool allDay = false)
{
    CalendarEvent e;
    e.id = QString::fromLatin1(title);
    e.title = QString::fromLatin1(title);
    e.start = start;
    e.end = end;
    e.allDay = allDay;
    return e;
}

} // namespace

TEST(CalendarSource, ClipsToTheWindowAndSortsStably)
{
    FakeCalendarSource source;
    source.setEvents({
        event("later", at(27, 9), at(27, 10)),
        event("all-day yesterday", at(25, 0), at(26, 0), true),
        event("running", at(25, 22), at(26, 1)),
        event("first of two", at(26, 9), at(26, 10)),
        event("second of two", at(26, 9), at(26, 9, 30)),
        event("at the start, no length", at(26, 0), at(26, 0)),
        event("all-day after", at(29, 0), at(30, 0), true),
        event("at the end", at(29, 0), at(29, 1)),
        event("no end", at(26, 5), QDateTime()),
    });
    // The window includes its start and excludes its end. The event from 22:00 to 01:00 overlaps
    // it and stays, as does the one without length at the start; one ending exactly at the start,
    // those beginning on the 29th and the one without an end drop out.
    const QList<CalendarEvent> got = source.events(at(26, 0), at(29, 0));
    QStringList titles;
    for (const CalendarEvent& e : got)
        titles << e.title;
    // The two events at 9:00 keep the order they were given in, although the second ends sooner.
    EXPECT_EQ(titles, QStringList({"running", "at the start, no length", "first of two", "second of two", "later"}));

    QSignalSpy access(&source, &Platform::CalendarSource::accessChanged);
    // The source still holds its events here, so the empty answer comes from the access alone.
    source.setAccess(Platform::CalendarAccess::Denied);
    EXPECT_EQ(access.count(), 1);
    EXPECT_TRUE(source.events(at(26, 0), at(29, 0)).isEmpty());
}
