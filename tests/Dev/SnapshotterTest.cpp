// The snapshot scripts on the live notch (panels with their views) under the test X display,
// on virtual time: the files they write, their sizes, and what they leave behind.
#include "Dev/Snapshotter.h"

#include "../Notch/SurfaceFixture.h"
#include "ItemTree.h"
#include "LogCount.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QThreadPool>

namespace {

class SnapshotterTest : public SurfaceFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        screens.setScreens({Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860)});
        manager = std::make_unique<NotchManager>(collaborators(true));
        manager->start();
        clock.advance(0.5);
        ASSERT_EQ(manager->controllers().size(), 1);
        dir = QUrl::fromLocalFile(out.filePath("shots/deeper"));
    }
    void TearDown() override { manager.reset(); }

    Snapshotter::Stage stage() { return {clock, prefs, *manager, music, calendar, timers, search}; }

    // Runs the script's steps by virtual time (with the views' own animations given real time
    // to go with it when `animate`), then waits for the writes in flight.
    QStringList written(double seconds, bool animate = false)
    {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            if (animate)
                QTest::qWait(50);
        }
        QThreadPool::globalInstance()->waitForDone(10000);
        return QDir(dir.toLocalFile()).entryList(QDir::Files, QDir::Name);
    }
    QSize imageSize(const QString& name) const { return QImage(dir.toLocalFile() + "/" + name).size(); }
    // The size a capture of a notch of `size` has: 40 pt either side, down to 36 pt below it.
    QSize expected(QSizeF size) const
    {
        return QSize(qRound(size.width() + 80), qRound(notch().topMargin() + size.height() + 36));
    }
    NotchState& notch() const { return manager->controllers().first()->state(); }

    std::unique_ptr<NotchManager> manager;
    QTemporaryDir out;
    QUrl dir;
};

TEST_F(SnapshotterTest, RunPhotographsTheClosedNotchEachPageAndThePicker)
{
    prefs.setPageNames({"music", "calendar"});
    clock.advance(0.5);
    Snapshotter::run(stage(), dir);
    const QStringList files = written(5 * 0.9 + 1, true);
    EXPECT_EQ(files, (QStringList{"0-closed.png", "1-music.png", "2-calendar.png", "3-snap-picker.png"}));
    EXPECT_EQ(imageSize("0-closed.png"), expected(notch().closedSize()));
    EXPECT_GT(imageSize("1-music.png").width(), imageSize("0-closed.png").width());
    EXPECT_EQ(imageSize("3-snap-picker.png").width(), 760);
    EXPECT_EQ(Testing::logCount(log, "Snapshots written to " + dir.toLocalFile()), 1);
    EXPECT_FALSE(notch().isOpen());
    EXPECT_FALSE(notch().snapActive());
    // The closed notch is black on the grey ground.
    for (const QString& file : files)
        QFile::copy(dir.toLocalFile() + "/" + file, Testing::shotPath("snapshotter", file.chopped(4)));
    const QImage closed(dir.toLocalFile() + "/0-closed.png");
    EXPECT_EQ(closed.pixelColor(2, 2), QColor(140, 140, 140));
    EXPECT_EQ(closed.pixelColor(closed.width() / 2, 4), QColor(Qt::black));
}

TEST_F(SnapshotterTest, StatesWritesThirteenImagesAndCleansUpItsTimer)
{
    timers.start(3600, QStringLiteral("Snapshot"));
    const QUuid mine = timers.timers().first().id;
    Snapshotter::states(stage(), dir);
    const QStringList files = written(28.5);
    EXPECT_EQ(
        files,
        (QStringList{"0-unlock.png", "1-battery.png", "10-timer-page.png", "11-search.png", "12-search-answer.png",
                     "2-charging.png", "3-airpods.png", "4-keyboard.png", "5-capslock.png", "6-music.png",
                     "7-meeting.png", "8-meeting-no-link.png", "9-timer-closed.png"}));
    EXPECT_EQ(Testing::logCount(log, "State snapshots written to " + dir.toLocalFile()), 1);
    // Only the user's own timer of that name is left.
    ASSERT_EQ(timers.timers().size(), 1);
    EXPECT_EQ(timers.timers().first().id, mine);
    EXPECT_FALSE(notch().isOpen());
}

TEST_F(SnapshotterTest, FilmstripFramesAllHaveTheFixedSize)
{
    Snapshotter::filmstrip(stage(), dir, NotchPage::music);
    const QStringList files = written(25);
    EXPECT_EQ(
        files,
        (QStringList{"close-040ms.png", "close-080ms.png", "close-120ms.png", "close-180ms.png", "close-250ms.png",
                     "close-350ms.png", "close-500ms.png", "open-050ms.png", "open-100ms.png", "open-150ms.png",
                     "open-200ms.png", "open-250ms.png", "open-320ms.png", "open-450ms.png", "open-700ms.png"}));
    for (const QString& file : files)
        EXPECT_EQ(imageSize(file), QSize(760, qRound(notch().topMargin() + 276))) << file.toStdString();
    EXPECT_FALSE(notch().isOpen());
    EXPECT_EQ(Testing::logCount(log, "Filmstrip written to "), 1);
}

TEST_F(SnapshotterTest, WithoutANotchNothingHappens)
{
    screens.setScreens({});
    clock.advance(1);
    ASSERT_TRUE(manager->controllers().isEmpty());
    Snapshotter::run(stage(), dir);
    Snapshotter::states(stage(), dir);
    Snapshotter::filmstrip(stage(), dir, NotchPage::music);
    written(30);
    EXPECT_FALSE(QDir(dir.toLocalFile()).exists());
    EXPECT_EQ(Testing::logCount(log, "written to"), 0);
}

} // namespace
