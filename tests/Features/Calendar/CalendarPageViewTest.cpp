/*
 * Loads the calendar page into a window and checks what it shows and what clicks on it do, plus
 * the day prefix of a row as a plain function. A fake source supplies events and the access state
 * to a real store, the page reads that store, and clicks go back through it. The time is fixed at
 * a Monday morning, so "today" and "tomorrow" do not depend on when the tests run. Most tests set
 * the source up first, then load the page, and then look up items by name or text.
 */
#include "Features/Calendar/CalendarStore.h"
#include "Features/Calendar/EventText.h"
#include "Platform/DesktopEntries.h"

#include "FakeCalendarSource.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "ItemTree.h"
#include "QtPrinters.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using Platform::CalendarAccess;
using Platform::CalendarEvent;

namespace {

// Monday 2 March 2026, 09:00 local time.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0));

CalendarEvent event(const char* id, const char* title, const QDateTime& start, qint64 seconds, bool allDay = false,
                    const char* url = "")
{
    CalendarEvent e;
    e.id = QString::fromLatin1(id);
    e.title = QString::fromUtf8(title);
    e.start = start;
    e.end = start.addSecs(seconds);
    e.allDay = allDay;
    e.calendarTitle = QStringLiteral("Work");
    e.color = QColor(255, 149, 0);
    e.url = QString::fromLatin1(url);
    return e;
}

// Walks the whole item tree and counts the visible items of that name. An item inside a hidden
// parent is not visible in Qt Quick, so it does not count.
int shownCount(QQuickItem* root, const QString& name)
{
    int n = 0;
    // The lambda calls itself for the children, which is why it needs a std::function with a
    // declared type.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == name && item->isVisible())
            ++n;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    return n;
}

class CalendarPageView : public ::testing::Test {
protected:
    // The clock is provided before any page is loaded, so it is there when the page's code first
    // asks for it.
    CalendarPageView() { view.provide<Platform::Clock>(clock); }

    void load()
    {
        // The aliases let the store and the time be set on the outer rectangle and reach the page
        // inside. The black background leaves what the page draws as the only bright pixels.
        page = view.load("Rectangle {\n  color: \"black\"; width: 560; height: 180\n"
                         "  property alias cal: page.cal\n  property alias now: page.now\n"
                         "  CalendarPage { id: page; anchors.fill: parent }\n}",
                         {{QStringLiteral("cal"), QVariant::fromValue(&store)}, {QStringLiteral("now"), kNow}});
        ASSERT_NE(page, nullptr) << view.errors().toStdString();
    }

    QPoint centre(QQuickItem* item) const
    {
        // Mouse events take window coordinates, so the middle of the item is mapped to the scene
        // first.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // The store is built after everything it is given. The view follows it, so the window with the
    // page is gone before the store the page points to.
    Testing::FakeClock clock{kNow};
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    FakeCalendarSource source;
    CalendarStore store{clock, entries, launcher, &source};
    Testing::ViewHarness view{{560, 180}, QStringLiteral("calendar")};
    QQuickItem* page = nullptr;
};

} // namespace

TEST(CalendarDayPrefix, NamesTheDayOfRowsAfterToday)
{
    struct Case {
        const char* what;
        QDateTime start;
        bool allDay;
        QString prefix;
    };
    // The current day is 2 March, so the 3rd gets "Tmrw " and the 4th its short weekday. That name
    // comes from QLocale, so the case holds in other languages too. An all-day event from the 1st
    // is still running and gets no prefix.
    const QList<Case> cases = {
        {"later today", kNow.addSecs(3600), false, ""},
        {"tomorrow 09:30", QDateTime(QDate(2026, 3, 3), QTime(9, 30)), false, "Tmrw "},
        {"all-day tomorrow", QDateTime(QDate(2026, 3, 3), QTime(0, 0)), true, "Tmrw "},
        {"all-day the day after", QDateTime(QDate(2026, 3, 4), QTime(0, 0)), true,
         QLocale().toString(QDate(2026, 3, 4), QStringLiteral("ddd")) + " "},
        {"all-day since yesterday", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), true, ""},
    };
    for (const Case& c : cases) {
        CalendarItem item;
        item.start = c.start;
        item.allDay = c.allDay;
        EXPECT_EQ(EventText::dayPrefix(item, kNow), c.prefix) << c.what;
    }
}

TEST_F(CalendarPageView, WithoutAccessAsksForItAndTheButtonRequestsIt)
{
    // Set before loading, so the page comes up without access from the start.
    source.setAccess(CalendarAccess::Denied);
    load();
    QQuickItem* placeholder = view.find("accessNeeded");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(view.find("calendarContent")->isVisible());
    const QStringList texts = view.texts();
    EXPECT_TRUE(texts.contains("Calendar access needed")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Quillmere reads your events to show what's next."));
    const QImage shot = view.grab("no-access");
    // Items can exist and still paint nothing; the count of lit pixels shows that something was
    // drawn.
    EXPECT_GT(Testing::ViewHarness::litPixels(shot), 200);

    // The spy is in place before the click, or the request could be missed.
    QSignalSpy requested(&store, &CalendarStore::accessRequested);
    QQuickItem* button = view.textItem("Allow access");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(button));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requested.count() == 1; }, 5000));

    // Once a calendar can be read, the page shows the date and the list.
    source.setAccess(CalendarAccess::FullAccess);
    // The same page has to follow the change; it is not loaded again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("calendarContent")->isVisible(); }, 5000));
    EXPECT_FALSE(placeholder->isVisible());
}

TEST_F(CalendarPageView, EmptyListSaysNothingIsComingUp)
{
    load();
    EXPECT_TRUE(view.find("calendarContent")->isVisible());
    EXPECT_TRUE(view.find("nothingComingUp")->isVisible());
    const QStringList texts = view.texts();
    EXPECT_TRUE(texts.contains("Nothing coming up")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(EventText::weekday(kNow)));
    // The day of the month from the fixed date, 2 March.
    EXPECT_TRUE(texts.contains("2"));
    EXPECT_TRUE(texts.contains(EventText::month(kNow)));
    view.grab("empty");
}

TEST_F(CalendarPageView, RowsShowTimesWithDayPrefixesAndTapsJoinOrOpenTheCalendar)
{
    const QDateTime tomorrow930(QDate(2026, 3, 3), QTime(9, 30));
    // The conference began on the 1st and lasts 3 × 86400 s, up to midnight at the start of the
    // 4th, so it is still running. The design crit is the only event with a link, from 09:30 to
    // 10:00.
    source.setEvents({
        event("since", "Conference", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 3 * 86400, true),
        event("crit", "Design crit", kNow.addSecs(1800), 1800, false, "https://meet.google.com/abc-defg-hij"),
        event("lunch", "Lunch", QDateTime(QDate(2026, 3, 2), QTime(13, 0)), 3600),
        event("tmrw", "Planning", tomorrow930, 3600),
        event("offsite", "Offsite", QDateTime(QDate(2026, 3, 4), QTime(0, 0)), 86400, true),
    });
    load();
    ASSERT_EQ(store.items().size(), 5);
    const QStringList texts = view.texts();
    // Expected times are made with the page's own formatting functions, so the test holds under a
    // 12-hour and a 24-hour clock.
    const QString lunch = EventText::clockTime(QDateTime(QDate(2026, 3, 2), QTime(13, 0)));
    for (const QString& expected :
         {QStringLiteral("Conference"), QStringLiteral("all-day"), QStringLiteral("Design crit"),
          QStringLiteral("meet.google.com"), lunch, "Tmrw " + EventText::clockTime(tomorrow930),
          QLocale().toString(QDate(2026, 3, 4), QStringLiteral("ddd")) + " all-day"})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join('|').toStdString();
    // A separator under every row but the last.
    EXPECT_EQ(shownCount(page, "separator"), 4);
    view.grab("events");

    // Resting the pointer on a timed row says what a tap does.
    const auto tipShown = [&](const char* row, const QString& tip) {
        // Moves the pointer onto the row and leaves it there. The texts are searched from the
        // window's content item, so a tip placed outside the page is found as well.
        QTest::mouseMove(view.window(), centre(view.find(QString::fromLatin1(row))));
        return QTest::qWaitFor([&] { return view.texts(view.window()->contentItem()).contains(tip); }, 5000);
    };
    EXPECT_TRUE(tipShown("row-crit", QStringLiteral("Join call")));
    EXPECT_TRUE(tipShown("row-lunch", QStringLiteral("Open in Calendar")));

    // A timed row without a link: the calendar application, and the item leaves the glance.
    QQuickItem* lunchRow = view.find("row-lunch");
    ASSERT_NE(lunchRow, nullptr);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(lunchRow));
    // Dismissal is the visible trace of the click, as this row has no link to open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.dismissed().contains("lunch"); }, 5000));
    // An all-day row only opens the calendar application.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(view.find("row-since")));
    // There is no signal to wait for when nothing should happen, so the click simply gets 50 ms to
    // take effect.
    QTest::qWait(50);
    EXPECT_FALSE(store.dismissed().contains("since"));
}

TEST_F(CalendarPageView, DemoDayShowsWithoutAccess)
{
    // Access stays denied throughout; the demo day alone must be enough to keep the request for
    // access off the page.
    source.setAccess(CalendarAccess::Denied);
    store.showDemoDay();
    load();
    EXPECT_FALSE(view.find("accessNeeded")->isVisible());
    const QStringList texts = view.texts();
    EXPECT_TRUE(texts.contains("Design crit")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Gym"));
    view.grab("demo-day");
}
