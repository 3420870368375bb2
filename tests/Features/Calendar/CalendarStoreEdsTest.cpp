// Built with QT_NO_KEYWORDS: the calendar server's headers (GLib) use "signals" as a name.
// Our own headers speak Qt's keywords, so they see them spelled out until GLib's come.
#define signals Q_SIGNALS
#include "Features/Calendar/CalendarStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/EdsCalendarSource.h"
#undef signals

#include "CalendarServer.h"
#include "FakeClock.h"
#include "FakeLauncher.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

QStringList titles(const CalendarStore& store)
{
    QStringList out;
    for (const CalendarItem& item : store.items())
        out << item.title;
    return out;
}

} // namespace

// The store over the desktop's calendar server: what the page lists, with its links,
// places and glance, and a change in the server shown.
TEST(CalendarStoreEds, ListsTheServersEventsWithLinksPlacesAndGlance)
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    qputenv("GSETTINGS_BACKEND", "memory");
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());

    Testing::CalendarServer server;
    if (const QString why = server.startBus(); !why.isEmpty())
        GTEST_SKIP() << "Cannot start a bus for the calendar server: " << why.toStdString();
    if (const QString why = server.startServer(); !why.isEmpty())
        GTEST_SKIP() << "Cannot start the calendar server: " << why.toStdString();
    Testing::TestCalendar calendar;
    ASSERT_NE(calendar.client, nullptr);

    const QDate today = QDate::currentDate();
    const QString vevent = QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20240101T000000Z\r\n%2END:VEVENT\r\n");
    using Testing::icalDate;
    Testing::addEvent(calendar.client,
                      vevent.arg(QStringLiteral("standup"),
                                 QStringLiteral("SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:%1T093000\r\n"
                                                "DTEND;TZID=Europe/Berlin:%1T094500\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
                                                "LOCATION:Room 4\r\nURL:https://acme.zoom.us/j/111\r\n")
                                     .arg(icalDate(today))));
    Testing::addEvent(calendar.client,
                      vevent.arg(QStringLiteral("holiday"),
                                 QStringLiteral("SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\n")
                                     .arg(icalDate(today), icalDate(today.addDays(1)))));
    Testing::addEvent(calendar.client,
                      vevent.arg(QStringLiteral("sync"),
                                 QStringLiteral("SUMMARY:New York sync\r\nDTSTART;TZID=America/New_York:%1T100000\r\n"
                                                "DTEND;TZID=America/New_York:%1T110000\r\nLOCATION:Board room\r\n"
                                                "DESCRIPTION:Dial in: meet.google.com/abc-defg-hij\r\n")
                                     .arg(icalDate(today.addDays(1)))));
    Testing::addEvent(calendar.client,
                      vevent.arg(QStringLiteral("focus"),
                                 QStringLiteral("SUMMARY:Focus\r\nDTSTART;TZID=Europe/Berlin:%1T093000\r\n"
                                                "DTEND;TZID=Europe/Berlin:%1T110000\r\n")
                                     .arg(icalDate(today))));

    Platform::EdsCalendarSource eds;
    Testing::FakeClock clock{QDateTime(today, QTime(9, 25), berlin)};
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    CalendarStore store(clock, entries, launcher, &eds);
    // Equal starts keep the server's order, so only the set of the two 09:30 events is fixed.
    const auto listed = [&] {
        const QStringList t = titles(store);
        return t.size() == 5 && t[0] == "Holiday" && QSet<QString>{t[1], t[2]} == QSet<QString>{"Standup", "Focus"}
        && t[3] == "Standup" && t[4] == "New York sync";
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            store.refresh();
            return listed();
        },
        Testing::kWaitMs))
        << titles(store).join(", ").toStdString();
    EXPECT_TRUE(store.hasAccess());

    const QList<CalendarItem> items = store.items();
    EXPECT_TRUE(items[0].allDay);
    EXPECT_EQ(items[0].place(), "Quillmere Test");
    const CalendarItem& standup = items[1].title == "Standup" ? items[1] : items[2];
    const CalendarItem& focus = items[1].title == "Focus" ? items[1] : items[2];
    // The URL field's call link wins over the location; without a link the location is the place.
    EXPECT_EQ(standup.meetingURL, QUrl(QStringLiteral("https://acme.zoom.us/j/111")));
    EXPECT_EQ(standup.place(), "acme.zoom.us");
    EXPECT_EQ(focus.meetingURL, QUrl());
    EXPECT_EQ(focus.place(), "Quillmere Test");
    EXPECT_EQ(items[3].start, QDateTime(today.addDays(1), QTime(9, 30), berlin));
    // A link in the notes, written without a scheme.
    EXPECT_EQ(items[4].meetingURL, QUrl(QStringLiteral("http://meet.google.com/abc-defg-hij")));
    EXPECT_EQ(items[4].place(), "meet.google.com");
    EXPECT_EQ(items[4].color, QColor(0xff, 0x88, 0));
    // Five minutes before the stand-up, the glance shows the meeting with a link.
    EXPECT_EQ(store.upcomingValue().value<CalendarItem>().title, "Standup");

    // A change in the server reaches the list without asking.
    Testing::addEvent(calendar.client,
                      vevent.arg(QStringLiteral("late"),
                                 QStringLiteral("SUMMARY:Late addition\r\nDTSTART;TZID=Europe/Berlin:%1T180000\r\n"
                                                "DTEND;TZID=Europe/Berlin:%1T190000\r\n")
                                     .arg(icalDate(today))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(store).contains("Late addition"); }, Testing::kWaitMs))
        << titles(store).join(", ").toStdString();
}
