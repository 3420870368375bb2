#include "Platform/IcsCalendarSource.h"

#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using Platform::CalendarAccess;
using Platform::CalendarEvent;
using Platform::IcsCalendarSource;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime utc(const char* text)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t;
}

QString fixture(const QString& name)
{
    return QStringLiteral(QUILLMERE_CALENDAR_FIXTURES "/") + name;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray oneEvent(const char* uid, const char* title, const char* start)
{
    return QByteArray("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Quillmere tests//EN\nBEGIN:VEVENT\nUID:") + uid
           + "\nSUMMARY:" + title + "\nDTSTART:" + start + "\nDURATION:PT1H\nEND:VEVENT\nEND:VCALENDAR\n";
}

QStringList titles(const QList<CalendarEvent>& events)
{
    QStringList out;
    for (const CalendarEvent& e : events)
        out << e.title;
    return out;
}

class IcsCalendarSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(kBerlin.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("personal"))));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("work.ics")), dir.filePath(QStringLiteral("work.ics"))));
        for (const char* name : {"personal/dentist.ics", "personal/notes.txt"})
            ASSERT_TRUE(QFile::copy(fixture(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name))));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(IcsCalendarSourceTest, ReadsTheFixtureCalendars)
{
    Platform::UserDefaults prefs(dir.filePath(QStringLiteral("defaults.json")));
    prefs.setValue(QString::fromLatin1(IcsCalendarSource::kPathsKey),
                   QStringList{dir.filePath(QStringLiteral("work.ics")), dir.filePath(QStringLiteral("personal"))});
    IcsCalendarSource source(prefs, kBerlin);
    EXPECT_EQ(source.access(), CalendarAccess::FullAccess);
    ASSERT_EQ(source.calendars().size(), 2);
    EXPECT_EQ(source.calendars()[0].title, "Work");
    EXPECT_EQ(source.calendars()[0].color, QColor(0x33, 0x66, 0xff));
    EXPECT_EQ(source.calendars()[1].title, "dentist");
    EXPECT_FALSE(source.calendars()[1].color.isValid());

    // Midnight in Berlin to midnight six days later.
    const QDateTime from(QDate(2024, 3, 26), QTime(0, 0), kBerlin);
    const QList<CalendarEvent> events = source.events(from, from.addDays(7));
    struct Expected {
        const char* title;
        const char* start;
        const char* end;
        const char* id;
        bool allDay = false;
    };
    const std::vector<Expected> expected = {
        // All-day: midnight to midnight of the local days, two days long.
        {"Offsite", "2024-03-25T23:00:00", "2024-03-27T23:00:00", "offsite-1", true},
        {"Dentist", "2024-03-26T12:00:00", "2024-03-26T13:00:00", "dentist-1"},
        // The zone's name with a producer's path before it: the system's zone data (daylight
        // saving already started in New York), not the file's outdated definition.
        {"New York sync", "2024-03-26T14:00:00", "2024-03-26T15:00:00", "ny-1"},
        // Floating: Berlin's wall clock.
        {"Floating review", "2024-03-26T16:00:00", "2024-03-26T16:30:00", "review-1"},
        // A zone only the file defines.
        {"Custom zone call", "2024-03-27T03:30:00", "2024-03-27T04:00:00", "custom-1"},
        // A Windows zone name.
        {"Windows zone", "2024-03-27T10:00:00", "2024-03-27T11:00:00", "windows-1"},
        // Equal starts keep the file's order.
        {"Pair one", "2024-03-27T12:00:00", "2024-03-27T12:30:00", "pair-1"},
        {"Pair two", "2024-03-27T12:00:00", "2024-03-27T12:30:00", "pair-2"},
        {"Standup", "2024-03-28T08:30:00", "2024-03-28T08:45:00", "standup-1@20240328T083000Z"},
        // Moved to the afternoon, under its original start's id.
        {"Standup (moved)", "2024-03-29T13:00:00", "2024-03-29T13:15:00", "standup-1@20240329T083000Z"},
        // 30 March is cancelled; daylight saving begins in Berlin on 31 March.
        {"Standup", "2024-03-31T07:30:00", "2024-03-31T07:45:00", "standup-1@20240331T073000Z"},
        {"Standup", "2024-04-01T07:30:00", "2024-04-01T07:45:00", "standup-1@20240401T073000Z"},
    };
    ASSERT_EQ(events.size(), static_cast<qsizetype>(expected.size())) << titles(events).join(", ").toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CalendarEvent& e = events[static_cast<qsizetype>(i)];
        const Expected& x = expected[i];
        EXPECT_EQ(e.title, x.title) << i;
        EXPECT_EQ(e.start, utc(x.start)) << x.title;
        EXPECT_EQ(e.end, utc(x.end)) << x.title;
        EXPECT_EQ(e.id, x.id) << x.title;
        EXPECT_EQ(e.allDay, x.allDay) << x.title;
        EXPECT_EQ(e.start.timeZone(), kBerlin) << x.title;
    }

    // The texts the meeting-link finder reads, as written.
    EXPECT_EQ(events[8].url, "https://acme.zoom.us/j/111");
    EXPECT_EQ(events[9].url, "https://acme.zoom.us/j/111"); // the moved one keeps the series' link
    EXPECT_EQ(events[2].location, "meet.google.com/abc-defg-hij");
    EXPECT_EQ(events[3].notes, "Agenda first, then join at https://teams.microsoft.com/l/meetup-join/19%3aabc");
    EXPECT_EQ(events[0].location, "Lake House");
    EXPECT_EQ(events[0].calendarTitle, "Work");
    EXPECT_EQ(events[1].calendarTitle, "dentist");

    // A narrower window clips: the all-day event that ended and the morning are gone.
    const QList<CalendarEvent> later = source.events(utc("2024-03-28T00:00:00"), utc("2024-03-29T00:00:00"));
    EXPECT_EQ(titles(later), QStringList{"Standup"});
}

TEST_F(IcsCalendarSourceTest, AccessFollowsTheChosenPaths)
{
    Platform::UserDefaults prefs(dir.filePath(QStringLiteral("defaults.json")));
    IcsCalendarSource source(prefs, kBerlin);
    EXPECT_EQ(source.access(), CalendarAccess::NotDetermined);
    EXPECT_TRUE(source.events(utc("2024-03-26T00:00:00"), utc("2024-04-02T00:00:00")).isEmpty());

    QSignalSpy access(&source, &Platform::CalendarSource::accessChanged);
    QSignalSpy changed(&source, &Platform::CalendarSource::changed);
    source.setPaths({dir.filePath(QStringLiteral("missing.ics")), dir.filePath(QStringLiteral("personal/notes.txt"))});
    EXPECT_EQ(source.access(), CalendarAccess::Denied);
    EXPECT_EQ(access.count(), 1);

    source.setPaths({dir.filePath(QStringLiteral("personal/dentist.ics"))});
    EXPECT_EQ(source.access(), CalendarAccess::FullAccess);
    EXPECT_EQ(access.count(), 2);
    EXPECT_EQ(changed.count(), 2);
    // Kept in the preferences for the next start.
    EXPECT_EQ(IcsCalendarSource(prefs, kBerlin).paths(), QStringList{dir.filePath(QStringLiteral("personal/dentist.ics"))});
}

TEST_F(IcsCalendarSourceTest, FollowsFilesReplacedByRenameAndNewFilesInFolders)
{
    const QString file = dir.filePath(QStringLiteral("personal/dentist.ics"));
    Platform::UserDefaults prefs(dir.filePath(QStringLiteral("defaults.json")));
    IcsCalendarSource source(prefs, kBerlin);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("more"))));
    source.setPaths({file, dir.filePath(QStringLiteral("more"))});
    const QDateTime from = utc("2024-03-26T00:00:00");
    const QDateTime to = utc("2024-03-27T00:00:00");
    ASSERT_EQ(titles(source.events(from, to)), QStringList{"Dentist"});
    QSignalSpy changed(&source, &Platform::CalendarSource::changed);

    // Saved the way editors and sync tools save: a new file renamed over the old one.
    const QString temp = dir.filePath(QStringLiteral("personal/.dentist.ics.tmp"));
    ASSERT_TRUE(writeFile(temp, oneEvent("dentist-1", "Dentist (moved)", "20240326T150000Z")));
    ASSERT_TRUE(::rename(temp.toLocal8Bit().constData(), file.toLocal8Bit().constData()) == 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(source.events(from, to)) == QStringList{"Dentist (moved)"}; }, 10000));
    EXPECT_GE(changed.count(), 1);

    // The new file is watched in its turn: a write in place is seen too.
    changed.clear();
    ASSERT_TRUE(writeFile(file, oneEvent("dentist-1", "Dentist (again)", "20240326T160000Z")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(source.events(from, to)) == QStringList{"Dentist (again)"}; }, 10000));
    EXPECT_GE(changed.count(), 1);

    // A calendar file that appears in a chosen folder.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("more/team.ics")), oneEvent("team-1", "Team", "20240326T080000Z")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return titles(source.events(from, to)) == QStringList({"Team", "Dentist (again)"}); }, 10000));
}
