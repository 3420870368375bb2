// Built with QT_NO_KEYWORDS: the calendar server's headers (GLib) use "signals" as a name.
#include "Platform/EdsCalendarSource.h"

#include "CalendarServer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using Platform::CalendarEvent;
using Platform::EdsCalendarSource;

namespace {

using Testing::addEvent;
using Testing::icalDate;
using Testing::kWaitMs;

// Keeps the order of the events, so comparing titles also checks the sorting.
QStringList titles(const QList<CalendarEvent>& events)
{
    QStringList out;
    for (const CalendarEvent& e : events)
        out << e.title;
    return out;
}

} // namespace

// Works in stages on a live server: bus, server, calendar, events, and then the source that reads
// them. Later checks depend on the events added before, and the dates are all counted from today.
TEST(EdsCalendarSource, ReadsACalendarOfTheRealServer)
{
    // The server must not be told our zone through $TZ: the backend hands it over itself.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the new TZ, which it may otherwise have read already.
    tzset();
    // No settings service on the test bus, for the server nor for libecal in this process.
    qputenv("GSETTINGS_BACKEND", "memory");
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(berlin.isValid() && newYork.isValid());

    Testing::CalendarServer server;
    if (const QString why = server.startBus(); !why.isEmpty())
        GTEST_SKIP() << "Cannot start a bus for the calendar server: " << why.toStdString();
    // The bus is up but the server is not, so this check has to come before the server is started.
    EXPECT_FALSE(EdsCalendarSource::isAvailable(server.connection()));
    if (const QString why = server.startServer(); !why.isEmpty())
        GTEST_SKIP() << "Cannot start the calendar server: " << why.toStdString();
    EXPECT_TRUE(EdsCalendarSource::isAvailable(server.connection()));

    // A local calendar of our own, made through libecal.
    Testing::TestCalendar calendar;
    ASSERT_NE(calendar.client, nullptr);
    ECalClient* cal = calendar.client;

    // Read once, so that the events and the window queried later agree even if midnight passes
    // during the test.
    const QDate today = QDate::currentDate();
    // %1 is the UID and %2 the body. END:VEVENT follows the body directly, so a body must end with
    // its own line break.
    const QString vevent = QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20240101T000000Z\r\n%2END:VEVENT\r\n");
    // Five daily occurrences from yesterday on, of which today's, tomorrow's and the next day's
    // fall into the three-day window.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-standup"),
                        QStringLiteral("SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:%1T093000\r\n"
                                       "DTEND;TZID=Europe/Berlin:%1T094500\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                                       "URL:https://acme.zoom.us/j/111\r\n")
                            .arg(icalDate(today.addDays(-1)))));
    // The occurrence of tomorrow moves to the afternoon.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-standup"),
                        QStringLiteral("SUMMARY:Standup (moved)\r\nRECURRENCE-ID;TZID=Europe/Berlin:%1T093000\r\n"
                                       "DTSTART;TZID=Europe/Berlin:%1T140000\r\nDTEND;TZID=Europe/Berlin:%1T141500\r\n"
                                       "URL:https://acme.zoom.us/j/111\r\n")
                            .arg(icalDate(today.addDays(1)))),
             E_CAL_OBJ_MOD_THIS, true);
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-holiday"),
                        QStringLiteral("SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\n")
                            .arg(icalDate(today), icalDate(today.addDays(1)))));
    // The end date is exclusive, so this stops exactly where the window begins. Read as UTC it
    // would last until 01:00 or 02:00 in Berlin and wrongly overlap today.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-yesterday"),
                        QStringLiteral("SUMMARY:Yesterday\r\nDTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\n")
                            .arg(icalDate(today.addDays(-1)), icalDate(today))));
    // Floating, late on the window's last day: after the window's end if read in the server's zone.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-late-floating"),
                        QStringLiteral("SUMMARY:Late floating\r\nDTSTART:%1T233000\r\nDTEND:%1T235000\r\n")
                            .arg(icalDate(today.addDays(2)))));
    // 10:00 in New York is usually 16:00 in Berlin, which puts it ahead of the floating event at
    // 23:30 on the same day.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-ny"),
                        QStringLiteral("SUMMARY:New York sync\r\nDTSTART;TZID=America/New_York:%1T100000\r\n"
                                       "DTEND;TZID=America/New_York:%1T110000\r\n"
                                       "LOCATION:meet.google.com/abc-defg-hij\r\nDESCRIPTION:Bring notes\r\n")
                            .arg(icalDate(today.addDays(2)))));

    // Gone while its calendars are still connecting: their late answers must find nothing.
    {
        EdsCalendarSource early;
        // Leaves as soon as access is granted, without waiting for isSettled().
        ASSERT_TRUE(QTest::qWaitFor([&] { return early.access() == Platform::CalendarAccess::FullAccess; }, kWaitMs));
    }
    // Keeps the event loop running, so that late answers do arrive after the object is gone.
    QTest::qWait(300);

    EdsCalendarSource eds;
    const auto ours = [&] {
        for (const Platform::CalendarInfo& c : eds.calendars()) {
            if (c.title == QLatin1String("Quillmere Test"))
                return true;
        }
        return false;
    };
    // Both conditions are needed: the events can only be complete once our calendar is listed and
    // the source has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eds.isSettled() && ours(); }, kWaitMs));
    EXPECT_EQ(eds.access(), Platform::CalendarAccess::FullAccess);
    // Looks for our entry instead of comparing the whole list, since the server may bring
    // calendars of its own.
    EXPECT_TRUE(
        eds.calendars().contains(Platform::CalendarInfo{QStringLiteral("Quillmere Test"), QColor(0xff, 0x88, 0)}));

    const QDateTime from(today, QTime(0, 0), berlin);
    // Midnight three days later in Berlin time; addDays keeps the local hour even when the clocks
    // change in between.
    const QDateTime to = from.addDays(3);
    const QList<CalendarEvent> events = eds.events(from, to);
    // Ordered by start: today 00:00 and 09:30, tomorrow 14:00, then 09:30, New York's 10:00 and
    // 23:30 on the last day. Tomorrow's occurrence shows up once, at its new time, and not also at
    // 09:30.
    ASSERT_EQ(titles(events),
              QStringList({"Holiday", "Standup", "Standup (moved)", "Standup", "New York sync", "Late floating"}));

    // All-day: our local day, although the server's own zone is UTC and $TZ does not reach it;
    // yesterday's all-day event is left out.
    EXPECT_TRUE(events[0].allDay);
    EXPECT_EQ(events[0].start, from);
    EXPECT_EQ(events[0].end, from.addDays(1));
    // An event that does not repeat has its bare UID as id.
    EXPECT_EQ(events[0].id, "eds-holiday");
    EXPECT_EQ(events[0].calendarTitle, "Quillmere Test");
    EXPECT_EQ(events[0].color, QColor(0xff, 0x88, 0));

    EXPECT_EQ(events[1].start, QDateTime(today, QTime(9, 30), berlin));
    EXPECT_EQ(events[1].end, QDateTime(today, QTime(9, 45), berlin));
    EXPECT_EQ(events[1].url, "https://acme.zoom.us/j/111");
    EXPECT_FALSE(events[1].allDay);
    const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
    // An occurrence adds its start in UTC to the UID: 09:30 in Berlin ends in T083000Z in winter
    // and T073000Z in summer.
    EXPECT_EQ(events[1].id, "eds-standup@" + stamp(events[1].start));
    EXPECT_EQ(events[2].start, QDateTime(today.addDays(1), QTime(14, 0), berlin));
    // The moved occurrence is still named by its original 09:30, not by 14:00, so moving it does
    // not change its id.
    EXPECT_EQ(events[2].id, "eds-standup@" + stamp(QDateTime(today.addDays(1), QTime(9, 30), berlin)));
    EXPECT_EQ(events[3].start, QDateTime(today.addDays(2), QTime(9, 30), berlin));
    // Date-times compare as moments, so it does not matter in which zone the source returns this
    // one.
    EXPECT_EQ(events[4].start, QDateTime(today.addDays(2), QTime(10, 0), newYork));
    EXPECT_EQ(events[4].location, "meet.google.com/abc-defg-hij");
    EXPECT_EQ(events[4].notes, "Bring notes");
    EXPECT_EQ(events[5].start, QDateTime(today.addDays(2), QTime(23, 30), berlin));

    // A change in the calendar is told, and read.
    QSignalSpy changed(&eds, &Platform::CalendarSource::changed);
    // The spy is already listening here; created after the event was added, it could miss the
    // signal.
    addEvent(cal,
             vevent.arg(QStringLiteral("eds-late"),
                        QStringLiteral("SUMMARY:Late addition\r\nDTSTART;TZID=Europe/Berlin:%1T180000\r\n"
                                       "DTEND;TZID=Europe/Berlin:%1T190000\r\n")
                            .arg(icalDate(today.addDays(1)))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, kWaitMs));
    // No further wait: once the change is announced, a new query must already contain the event.
    EXPECT_TRUE(titles(eds.events(from, to)).contains(QStringLiteral("Late addition")));
}
