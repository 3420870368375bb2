/*
 * Runs the developer demo clips on virtual time and checks what they show, what they log and what
 * they leave behind. Each test starts a clip with FeatureDemos::run(), which puts its steps on the
 * fake clock, then advances that clock to moments inside and after the clip. The fixture adds a
 * set of user data and a snapshot of it, so that a clip's clean-up can be checked by comparing
 * before and after. Other tests cover the clip list, unknown names and running with no notch at
 * all.
 */
#include "DemoStage.h"
#include "Dev/DevOutput.h"
#include "LogCount.h"

#include <QFile>

namespace {

class FeatureDemosTest : public DemoStage {
protected:
    // Confirms that there is one notch, since notch() takes the first controller without checking.
    void SetUp() override
    {
        startNotches();
        ASSERT_EQ(manager->controllers().size(), 1);
    }

    // Creates an empty file in the temporary home, closed when f goes out of scope, so the
    // drawer's entries point at files that exist.
    QString file(const QString& name)
    {
        const QString path = home.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    // What a user has before any demo: two timers (one with the alarm's own label), two drawer
    // entries and a meeting in the calendar.
    void userState()
    {
        timers.start(600, QStringLiteral("Pasta"));
        timers.start(900, QStringLiteral("Timer"));
        demoFiles = {QUrl::fromLocalFile(file("Pitch deck.pdf")), QUrl::fromLocalFile(file("Notes.md"))};
        // The drawer shares "Pitch deck.pdf" with the demo files on purpose: a clip that tidied up
        // by removing its own files would take the user's entry along, and the snapshot would show
        // it.
        shelf.add({QUrl::fromLocalFile(file("Mine.txt")), demoFiles.first()});
        Platform::CalendarEvent standup;
        standup.id = QStringLiteral("standup");
        standup.title = QStringLiteral("Standup");
        standup.start = clock.now().addSecs(3600);
        standup.end = standup.start.addSecs(900);
        calendarSource.setEvents({standup});
    }

    // Timers are compared by id rather than label, so one that was stopped and started again under
    // the same name counts as a change. The lists compare in order, so a reshuffled drawer counts
    // too.
    struct Snapshot {
        QList<QUuid> timerIds;
        QList<QUrl> drawer;
        QStringList events;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const
    {
        Snapshot s;
        for (const NotchTimer& t : timers.timers())
            s.timerIds << t.id;
        for (const ShelfItem& item : shelf.items())
            s.drawer << item.url;
        for (const CalendarItem& item : calendar.items())
            s.events << item.title;
        return s;
    }
    QStringList timerLabels() const
    {
        QStringList out;
        for (const NotchTimer& t : timers.timers())
            out << t.label;
        return out;
    }
    NotchState& notch() { return manager->controllers().first()->state(); }
};

TEST_F(FeatureDemosTest, ListWritesEveryClipWithItsLength)
{
    FeatureDemos::run(stage(), "list", std::nullopt);
    const QString path = DevOutput::defaultPath("quillmere-demos.txt");
    ASSERT_TRUE(path.startsWith(runtime.path())) << path.toStdString();
    const QString text = QString::fromUtf8(Testing::readAll(path));
    ASSERT_TRUE(text.endsWith('\n'));
    // The last line break is cut off first; otherwise split() would add an empty entry and the
    // count would be 37.
    const QStringList lines = text.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines.first(), "music 8.0");
    EXPECT_EQ(lines[10], "files 6.5");
    EXPECT_EQ(lines[18], "unlocked 3.6");
    EXPECT_EQ(lines.last(), "volume-panel 4.6");
    EXPECT_EQ(text, FeatureDemos::list());

    const QString out = DevOutput::defaultPath("mine/list.txt");
    FeatureDemos::run(stage(), "list", out);
    EXPECT_EQ(QString::fromUtf8(Testing::readAll(out)), text);
    EXPECT_EQ(Testing::logCount(log, "Demo:"), 0);
}

// An unknown name (names are compared exactly) logs and does nothing else: no reset, no steps.
TEST_F(FeatureDemosTest, AnUnknownClipOnlyLogs)
{
    // Serves as a marker: a reset would switch the mock off, so finding it still on shows that
    // none took place.
    music.setMockEnabled(true);
    // Steps are put on the clock, so an unchanged number of pending entries shows that no clip was
    // scheduled.
    const int pending = clock.pending();
    for (const char* name : {"Music", "nope", "timer "}) {
        FeatureDemos::run(stage(), name, std::nullopt);
        EXPECT_EQ(Testing::logCount(log, QStringLiteral("Demo: no clip called ") + name), 1) << name;
    }
    EXPECT_EQ(clock.pending(), pending);
    EXPECT_TRUE(music.mockEnabled());
    EXPECT_EQ(Testing::logCount(log, "Playground: reverted to normal"), 0);
}

// Each clip shows its demo state while it runs, and its end leaves the user's own timers,
// drawer entries and calendar exactly as they were.
TEST_F(FeatureDemosTest, TimerFilesAndCalendarClipsLeaveTheStoresAsTheyWere)
{
    // Times are in seconds on the fake clock, counted from the clip's start; probe has to lie
    // before length.
    struct Case {
        const char* name;
        double length;
        double probe; // a moment when the demo state is on show
        std::function<void()> duringClip;
    };
    const std::vector<Case> cases{
        {"timer", 8.5, 3.5,
         [&] {
             EXPECT_TRUE(timerLabels().contains("Playground"));
             EXPECT_TRUE(notch().isOpen());
             EXPECT_EQ(notch().page(), NotchPage::timers);
         }},
        {"timer-alarm", 8.0, 5.0,
         [&] {
             // The restarted alarm runs beside the user's own "Timer".
             EXPECT_EQ(timerLabels().count("Timer"), 2);
         }},
        {"files", 6.5, 1.0,
         [&] {
             QList<QUrl> shown;
             for (const ShelfItem& item : shelf.items())
                 shown << item.url;
             // Equality, not containment: while the clip runs, the user's "Mine.txt" must be out
             // of the drawer.
             EXPECT_EQ(shown, demoFiles);
             EXPECT_EQ(notch().page(), NotchPage::files);
         }},
        {"calendar", 8.0, 3.0,
         [&] {
             EXPECT_TRUE(calendar.demoOnly());
             EXPECT_EQ(calendar.items().first().title, "Design crit");
         }},
        {"meeting", 5.0, 1.0, [&] { EXPECT_TRUE(calendar.items().first().id.startsWith("demo")); }},
        {"pages", 11.5, 8.0,
         [&] {
             EXPECT_TRUE(calendar.demoOnly());
             EXPECT_EQ(notch().page(), NotchPage::stats);
         }},
    };
    userState();
    const Snapshot before = snapshot();
    ASSERT_EQ(before.events, QStringList{"Standup"});
    ASSERT_EQ(before.drawer.size(), 2);
    // The clips run one after another on the same stores, so anything left behind by one would
    // also disturb those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureDemos::run(stage(), c.name, std::nullopt);
        EXPECT_EQ(Testing::logCount(log, QStringLiteral("Demo: %1 (").arg(c.name)), 1);
        clock.advance(c.probe);
        c.duringClip();
        // Moves half a second past the end. For "timer" that is 3.5 to the probe, then 8.5 - 3.5 +
        // 0.5 = 5.5, which makes 9.0 in total for a clip of 8.5.
        clock.advance(c.length - c.probe + 0.5);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(calendar.demoOnly());
        EXPECT_FALSE(timers.isRinging());
        EXPECT_FALSE(music.mockEnabled());
        EXPECT_FALSE(notch().isOpen());
    }
    // Each clip resets at its start and its end.
    EXPECT_EQ(Testing::logCount(log, "Playground: reverted to normal"), int(2 * cases.size()));
}

TEST_F(FeatureDemosTest, ClipsDriveTheNotchAndTheToasts)
{
    FeatureDemos::run(stage(), "airpods", std::nullopt);
    // The two advances close in on the toast's step from both sides: nothing at 0.59, shown at
    // 0.61.
    clock.advance(0.59);
    EXPECT_FALSE(notch().toast().has_value());
    clock.advance(0.02);
    ASSERT_TRUE(notch().toast().has_value());
    EXPECT_EQ(*notch().toast(), NotchToast::bluetooth("AirPods Pro", "airpodspro", true, 82));
    // Brings the clip to 3.71 seconds, by which time the toast must have gone by itself.
    clock.advance(3.1);
    EXPECT_FALSE(notch().toast().has_value());

    FeatureDemos::run(stage(), "volume-max", std::nullopt);
    // Both values may already have grown during earlier clips, so they are noted before the clock
    // moves and only an increase is checked.
    const double nudge = notch().nudge();
    const size_t taps = haptics.taps.size();
    clock.advance(1.6);
    EXPECT_EQ(*notch().toast(), NotchToast::level(NotchToast::LevelKind::volume, 1.0, false));
    EXPECT_GT(notch().nudge(), nudge);
    EXPECT_GT(haptics.taps.size(), taps);
    clock.advance(3);

    // The panel style is saved at its first step, so a clip cut short leaves it on.
    FeatureDemos::run(stage(), "volume-panel", std::nullopt);
    clock.advance(1);
    EXPECT_EQ(prefs.hudStyle(), "panel");
    // Read from the stored defaults as well as from prefs, to show that the style was written and
    // not merely applied in memory.
    EXPECT_EQ(m_prefs.defaults.value("hudStyle").toString(), "panel");
    // That makes 5 seconds, past the clip's length of 4.6, so its end has put the compact style
    // back.
    clock.advance(4);
    EXPECT_EQ(prefs.hudStyle(), "compact");

    FeatureDemos::run(stage(), "lyrics", std::nullopt);
    clock.advance(2);
    EXPECT_TRUE(notch().lyricsOpen());
    EXPECT_EQ(music.mockKind(), MediaKind::music);
    EXPECT_TRUE(music.mockEnabled());
    // 2 + 8.5 = 10.5 seconds after the start, the clip has closed the lyrics and turned the mock
    // off.
    clock.advance(8.5);
    EXPECT_FALSE(notch().lyricsOpen());
    EXPECT_FALSE(music.mockEnabled());

    FeatureDemos::run(stage(), "windows", std::nullopt);
    // Started right after "windows", with no time passing in between; both callbacks must still
    // run exactly once.
    FeatureDemos::run(stage(), "screenshot", std::nullopt);
    clock.advance(5);
    EXPECT_EQ(snapDemos, 1);
    EXPECT_EQ(captureDemos, 1);
}

// Without a notch the notch steps do nothing, the store steps still run.
TEST_F(FeatureDemosTest, WithoutANotchTheStoreStepsStillRun)
{
    screens.setScreens({});
    // Gives the manager time to drop its notch after the screens are gone, which the next line
    // confirms. From here notch() must not be called, as there is no first controller.
    clock.advance(1);
    ASSERT_TRUE(manager->controllers().isEmpty());
    FeatureDemos::run(stage(), "agents", std::nullopt);
    clock.advance(3.5);
    EXPECT_EQ(agents.sessions().size(), 1);
    // At 14.5 seconds the clip is over and its session is gone. The two resets logged are the one
    // at its start and the one at its end, so both happen without a notch too.
    clock.advance(11);
    EXPECT_TRUE(agents.sessions().isEmpty());
    EXPECT_EQ(Testing::logCount(log, "Playground: reverted to normal"), 2);
}

} // namespace
