#include "Features/Calendar/CalendarStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/IcsCalendarSource.h"
#include "Platform/UserDefaults.h"

#include "FakeCalendarSource.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using Platform::CalendarAccess;
using Platform::CalendarEvent;

namespace {

QDateTime utc(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), QTimeZone::utc());
}

QStringList titles(const QList<CalendarItem>& items)
{
    QStringList out;
    for (const CalendarItem& item : items)
        out << item.title;
    return out;
}

// The store over the .ics reader with the two fixture calendars, at 09:00 on Monday 2 March.
class CalendarStoreIcsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"work.ics", "home.ics"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMERE_CALENDAR_STORE_FIXTURES "/") + QLatin1String(name),
                                    dir.filePath(QLatin1String(name))));
        }
        defaults.setValue(
            QString::fromLatin1(Platform::IcsCalendarSource::kPathsKey),
            QStringList{dir.filePath(QStringLiteral("work.ics")), dir.filePath(QStringLiteral("home.ics"))});
        source = std::make_unique<Platform::IcsCalendarSource>(defaults, QTimeZone::utc());
        store = std::make_unique<CalendarStore>(clock, entries, launcher, source.get());
    }

    QTemporaryDir dir;
    Testing::FakeClock clock{utc(2, 9)};
    Platform::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json")), clock};
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    std::unique_ptr<Platform::IcsCalendarSource> source;
    std::unique_ptr<CalendarStore> store;
};

} // namespace

TEST_F(CalendarStoreIcsTest, ListsTheNextThreeDaysInStartOrderWithLinksAndPlaces)
{
    EXPECT_TRUE(store->hasAccess());
    struct Expected {
        const char* title;
        QDateTime start;
        bool allDay;
        const char* link;
        const char* place;
        const char* id = nullptr;
    };
    const std::vector<Expected> expected = {
        // Started yesterday and still running: first.
        {"Night shift", utc(1, 20), false, "", "Work"},
        // The URL field wins over a call link in the location.
        {"Standup", utc(2, 9, 30), false, "https://acme.zoom.us/j/111", "acme.zoom.us", "standup-1@20260302T093000Z"},
        // Another time zone; a link written without a scheme in the location.
        {"New York sync", utc(2, 11), false, "http://meet.google.com/abc-defg-hij", "meet.google.com"},
        // The call link in the notes, after a link that is not a call.
        {"Review", utc(2, 12), false, "https://teams.microsoft.com/l/meetup-join/19%3Aabc", "teams.microsoft.com"},
        // Equal starts keep the calendar's order; a host that only ends in a call host's letters is no link.
        {"Pair one", utc(2, 13), false, "", "Work"},
        {"Pair two", utc(2, 13), false, "", "notzoom.us/j/1"},
        // No title; an empty location counts as none.
        {"Untitled", utc(2, 14), false, "", "Home"},
        {"Offsite", utc(3, 0), true, "", "Lake House"},
        // An e-mail address is no link.
        {"Lunch", utc(3, 12), false, "", "bob@zoom.us"},
        // The moved occurrence of the repeating event.
        {"Standup (moved)", utc(3, 15), false, "https://acme.zoom.us/j/111", "acme.zoom.us"},
        {"Standup", utc(4, 9, 30), false, "https://acme.zoom.us/j/111", "acme.zoom.us"},
    };
    const QList<CalendarItem> items = store->items();
    ASSERT_EQ(items.size(), qsizetype(expected.size())) << titles(items).join(", ").toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        const CalendarItem& item = items[qsizetype(i)];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(item.title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(item.start, expected[i].start);
        EXPECT_EQ(item.allDay, expected[i].allDay);
        EXPECT_EQ(item.meetingURL.toString(), QString::fromUtf8(expected[i].link));
        EXPECT_EQ(item.place(), QString::fromUtf8(expected[i].place));
        if (expected[i].id) {
            EXPECT_EQ(item.id, QString::fromUtf8(expected[i].id));
        }
    }
    // A calendar without a colour gets the system blue; one with a colour keeps it.
    EXPECT_EQ(items[0].color, QColor(0x33, 0x66, 0xff));
    EXPECT_EQ(items[6].color, QColor(0, 122, 255));
}

TEST_F(CalendarStoreIcsTest, GlanceTakesTheRunningMeetingThenTheOneDueWithinTenMinutes)
{
    auto glance = [this] {
        const QVariant v = store->upcomingValue();
        return v.isValid() ? v.value<CalendarItem>().title : QString();
    };
    EXPECT_EQ(glance(), "Night shift");
    store->dismiss(store->items()[0].id);
    // The standup is 30 minutes away: nothing yet.
    EXPECT_EQ(glance(), "");
    clock.advance(19 * 60 + 59); // 601 s before the start
    EXPECT_EQ(glance(), "");
    clock.advance(1); // exactly 600 s
    EXPECT_EQ(glance(), "Standup");
    // A refresh keeps the dismissed item out of the glance, though it stays in the list.
    store->refresh();
    EXPECT_EQ(store->items()[0].title, "Night shift");
    EXPECT_EQ(glance(), "Standup");
}

TEST_F(CalendarStoreIcsTest, AChangedFileRefreshesTheList)
{
    QSignalSpy changed(store.get(), &CalendarStore::itemsChanged);
    QFile file(dir.filePath(QStringLiteral("home.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Quillmere tests//EN\nX-WR-CALNAME:Home\nBEGIN:VEVENT\n"
               "UID:dentist-1\nSUMMARY:Dentist\nDTSTART:20260302T100000Z\nDTEND:20260302T103000Z\nEND:VEVENT\n"
               "END:VCALENDAR\n");
    file.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(store->items()).contains("Dentist"); }, 10000));
    EXPECT_FALSE(titles(store->items()).contains("Lunch"));
    EXPECT_GE(changed.count(), 1);
}

namespace {

struct FakeFixture {
    Testing::FakeClock clock{utc(2, 9)};
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    FakeCalendarSource source;
    CalendarStore store{clock, entries, launcher, &source};

    static CalendarEvent event(const QString& id, const QDateTime& start)
    {
        CalendarEvent e;
        e.id = id;
        e.title = id;
        e.start = start;
        e.end = start.addSecs(600);
        e.calendarTitle = QStringLiteral("Work");
        return e;
    }
};

} // namespace

TEST(CalendarStoreTest, KeepsTheFirstThirtyAndDropsTheLastStart)
{
    FakeFixture f;
    QList<CalendarEvent> events;
    for (int i = 30; i >= 0; --i)
        events.append(FakeFixture::event(QStringLiteral("e%1").arg(i), utc(2, 10).addSecs(i * 60)));
    events.append(FakeFixture::event(QString(), utc(2, 10)));
    events.last().title.clear();
    f.source.setEvents(events);
    const QList<CalendarItem> items = f.store.items();
    ASSERT_EQ(items.size(), CalendarStore::kMaxItems);
    EXPECT_EQ(items[0].title, "e0");
    // Equal start with e0, given later: after it. Without an id it gets one of its own.
    EXPECT_EQ(items[1].title, "Untitled");
    EXPECT_FALSE(items[1].id.isEmpty());
    EXPECT_EQ(items.last().title, "e28");
}

TEST(CalendarStoreTest, WithoutAccessTheListEmptiesAndTheDemoDayStillShows)
{
    FakeFixture f;
    f.source.setEvents({FakeFixture::event("a", utc(2, 10))});
    ASSERT_EQ(f.store.items().size(), 1);

    QSignalSpy access(&f.store, &CalendarStore::accessChanged);
    f.source.setAccess(CalendarAccess::Denied);
    EXPECT_FALSE(f.store.hasAccess());
    EXPECT_TRUE(f.store.items().isEmpty());
    EXPECT_EQ(access.count(), 1);

    QSignalSpy requested(&f.store, &CalendarStore::accessRequested);
    f.store.requestAccess();
    EXPECT_EQ(requested.count(), 1);

    f.store.showDemoDay();
    EXPECT_TRUE(f.store.hasAccess());
    EXPECT_EQ(titles(f.store.items()), (QStringList{"Design crit", "Lunch with Maya", "Ship v0.7", "Gym"}));
    EXPECT_EQ(f.store.items()[0].start, utc(2, 9, 4));
    EXPECT_EQ(f.store.items()[2].meetingURL.path(), "/j/123456789");
    // Neither a refresh nor a change in the calendar touches the demo day.
    f.store.refresh();
    f.source.setEvents({FakeFixture::event("b", utc(2, 11))});
    EXPECT_EQ(f.store.items().size(), 4);
    // The demo day keeps the demo meeting rules: it is no "demo-" item.
    f.store.removeDemoMeetings();
    EXPECT_EQ(f.store.items().size(), 4);

    f.store.endDemoDay();
    EXPECT_FALSE(f.store.hasAccess());
    EXPECT_TRUE(f.store.items().isEmpty());

    f.store.showDemoDay();
    f.source.setAccess(CalendarAccess::FullAccess);
    f.store.endDemoDay();
    EXPECT_EQ(titles(f.store.items()), QStringList{"b"});
}
