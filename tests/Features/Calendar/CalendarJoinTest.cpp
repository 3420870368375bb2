/*
 * Checks what joining a calendar item does: a web link is opened, an item without one starts a
 * calendar application, and in each case the item is dismissed. Nothing leaves the test, because a
 * fake launcher records command lines and a URL handler collects the links. Desktop entries are
 * real files in temporary XDG folders, which the tests change between one join and the next. The
 * fixture ties these to a store, and most tests join a second item to see the other branch.
 */
#include "Features/Calendar/CalendarStore.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"

#include "FakeClock.h"
#include "XdgFixture.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Records what would have been started; never starts anything.
class FakeLauncher final : public Platform::Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        // Program and arguments go into one list, so a test can compare the whole command line.
        // The attempt is recorded even when it is set to fail.
        started.append(QStringList{program} + arguments);
        return succeed;
    }
    QList<QStringList> started;
    bool succeed = true;
};

// Takes the URLs the store asks the desktop to open.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // URL handlers belong to the whole process, so they are set for the catcher's lifetime
        // only; left behind, they would outlast the object they call.
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    // QDesktopServices calls the handler by its name through the meta-object, so it must stay
    // invokable and keep this name.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
    QList<QUrl> opened;
};

CalendarItem meeting(const QString& id, const QUrl& link = {})
{
    CalendarItem item;
    item.id = id;
    item.title = "Standup";
    item.meetingURL = link;
    return item;
}

// The desktop entries of the fixture's folders as they are on disk at each question.
class FreshEntries final : public Platform::DesktopEntries {
public:
    std::optional<Entry> find(const QString& desktopId) const override
    {
        // A new reader for each question cannot hold on to an earlier answer, so an entry written
        // or removed between two joins counts at once.
        return Platform::XdgDesktopEntries().find(desktopId);
    }
    QIcon icon(const Entry& entry) const override { return Platform::XdgDesktopEntries().icon(entry); }
    std::optional<Entry> defaultFor(const QString& mimeType) const override
    {
        return Platform::XdgDesktopEntries().defaultFor(mimeType);
    }
    std::optional<Entry> firstInCategory(const QString& category) const override
    {
        return Platform::XdgDesktopEntries().firstInCategory(category);
    }
};

// The order of the members is the order of setup: the folders first, then the state folder inside
// them, then what the store is constructed with. The spy comes last because it needs the store.
struct Fixture {
    XdgFixture xdg;
    EnvGuard state{"XDG_STATE_HOME", (xdg.root() + "/state").toUtf8()};
    Log log{nullptr};
    Testing::FakeClock clock;
    FreshEntries entries;
    FakeLauncher launcher;
    UrlCatcher urls;
    CalendarStore store{clock, entries, launcher};
    QSignalSpy dismissed{&store, &CalendarStore::dismissedChanged};

    // The log's list of lines is filled on the next turn of the event loop.
    bool logged(const QString& line)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList lines = log.lines();
                // Only the end of the line is compared, so whatever the log puts before the
                // message does not matter.
                return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.endsWith(line); });
            },
            5000);
    }
};

TEST(CalendarJoin, WithoutALinkStartsTheDefaultCalendarApplication)
{
    Fixture f;
    // The quoted path contains a space and must stay one argument. The %U has to disappear, since
    // there is no file or link to pass.
    f.xdg.writeEntry(f.xdg.systemDir(), "org.example.Agenda",
                     "Exec=\"/opt/Agenda App/agenda\" --component=calendar %U\nCategories=Office;Calendar;");
    // This one is not in the Calendar category, so it can be picked only through the default set
    // in mimeapps.list.
    f.xdg.writeEntry(f.xdg.systemDir(), "org.example.Chosen", "Exec=chosen %f\nCategories=Office;");
    f.xdg.writeFile(f.xdg.configHome() + "/mimeapps.list",
                    "[Default Applications]\ntext/calendar=org.example.Chosen.desktop\n");

    f.store.join(meeting("a"));
    EXPECT_EQ(f.launcher.started, QList<QStringList>({{"chosen"}}));
    EXPECT_TRUE(f.urls.opened.isEmpty());
    EXPECT_TRUE(f.store.dismissed().contains("a"));
    // A single join must announce the change once.
    EXPECT_EQ(f.dismissed.count(), 1);

    // Without a default the first installed calendar application opens.
    QFile::remove(f.xdg.configHome() + "/mimeapps.list");
    f.store.join(meeting("b"));
    ASSERT_EQ(f.launcher.started.size(), 2);
    EXPECT_EQ(f.launcher.started.last(), QStringList({"/opt/Agenda App/agenda", "--component=calendar"}));
    EXPECT_TRUE(f.store.dismissed().contains("b"));
}

TEST(CalendarJoin, NothingToStartStillDismissesTheItem)
{
    Fixture f;
    // An application is installed, but not a calendar, so the search by category has to come back
    // empty.
    f.xdg.writeEntry(f.xdg.systemDir(), "org.example.Office", "Exec=office\nCategories=Office;");

    f.store.join(meeting("a"));
    EXPECT_TRUE(f.launcher.started.isEmpty());
    EXPECT_TRUE(f.logged("Cannot open the calendar application because none is installed"));
    EXPECT_TRUE(f.store.dismissed().contains("a"));
    EXPECT_EQ(f.dismissed.count(), 1);

    // A program that does not start is logged; the item goes all the same.
    f.xdg.writeEntry(f.xdg.systemDir(), "org.example.Agenda", "Exec=agenda\nCategories=Calendar;");
    f.launcher.succeed = false;
    f.store.join(meeting("b"));
    // The first join started nothing, so the one entry is the attempt that failed.
    EXPECT_EQ(f.launcher.started.size(), 1);
    EXPECT_TRUE(f.logged("Cannot open the calendar application because agenda did not start"));
    EXPECT_TRUE(f.store.dismissed().contains("b"));
}

TEST(CalendarJoin, AWebLinkOpensTheLinkAndNotTheApplication)
{
    Fixture f;
    // A calendar application is installed on purpose: if the link did not take precedence, the
    // launcher would have recorded it.
    f.xdg.writeEntry(f.xdg.systemDir(), "org.example.Agenda", "Exec=agenda\nCategories=Calendar;");
    const QUrl link("https://meet.example.com/abc-defg-hij");

    f.store.join(meeting("a", link));
    EXPECT_EQ(f.urls.opened, QList<QUrl>({link}));
    EXPECT_TRUE(f.launcher.started.isEmpty());
    EXPECT_TRUE(f.store.dismissed().contains("a"));

    // Another scheme is refused, and the item still goes.
    f.store.join(meeting("b", QUrl("file:///etc/passwd")));
    EXPECT_EQ(f.urls.opened.size(), 1);
    EXPECT_TRUE(f.launcher.started.isEmpty());
    EXPECT_TRUE(f.store.dismissed().contains("b"));
}

} // namespace

#include "CalendarJoinTest.moc"
