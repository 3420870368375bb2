/*
 * Checks the timer, music and calendar stores on a fake clock, together with the drawn demo cover.
 * The tests move time themselves with advance, so tick counts and start times can be compared
 * exactly. In the store tests a signal spy is attached before the first change, and what it has
 * counted by the end shows how often the store notified. Demo content goes in through the stores'
 * own methods and is read back through their getters.
 */
#include "FakeClock.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/DemoCover.h"
#include "Features/Music/MusicController.h"
#include "Features/Timers/TimerStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Launcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(TimerStoreTicker, CountsOnlyWhileATimerRuns)
{
    Testing::FakeClock clock;
    TimerStore store(clock);
    QSignalSpy ticks(&store, &TimerStore::nowChanged);

    clock.advance(5);
    EXPECT_EQ(ticks.count(), 0) << "no timer, no wake-ups";

    store.start(10);
    // Kept as a copy because now() moves on with the running timer; the next checks compare
    // against this starting value.
    const QDateTime started = store.now();
    EXPECT_EQ(started, clock.now()) << "a new timer is measured from the moment it starts";
    clock.advance(2);
    EXPECT_EQ(store.now(), started.addMSecs(2000));
    // The timer ends 10 s after its start and 2 s have passed, so 8 s remain and the text is 0:08.
    EXPECT_EQ(TimerStore::format(store.timers().first().endDate.toMSecsSinceEpoch() / 1000.0
                                 - store.now().toMSecsSinceEpoch() / 1000.0),
              "0:08");

    store.cancel(store.timers().first());
    // Counted after the cancel, so a tick sent by the cancel itself is allowed; a tick in the five
    // seconds that follow is not.
    const int after = ticks.count();
    clock.advance(5);
    EXPECT_EQ(ticks.count(), after);
}

TEST(MusicDemo, FillsAPlayingItemOfTheChosenKindAndClearsWhenOff)
{
    Testing::FakeClock clock;
    MusicController music(clock);
    QSignalSpy playing(&music, &MusicController::isPlayingChanged);

    music.setMockEnabled(true);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.kind(), MediaKind::music);
    EXPECT_EQ(music.title(), "Midnight Drive");
    EXPECT_EQ(music.duration(), 214);
    EXPECT_EQ(music.basePosition(), 42);
    EXPECT_EQ(music.artwork().size(), QSize(300, 300));

    // Changing the kind while on refills the item.
    music.setMockKind(MediaKind::video);
    EXPECT_EQ(music.kind(), MediaKind::video);
    EXPECT_EQ(music.artist(), "YouTube");
    EXPECT_EQ(music.artwork().size(), QSize(352, 198));
    music.setMockKind(MediaKind::movie);
    // Each kind has its own artwork size, so the size shows that the cover was replaced along with
    // the kind.
    EXPECT_EQ(music.artwork().size(), QSize(200, 300));

    music.setMockEnabled(false);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.kind(), MediaKind::music);
    EXPECT_TRUE(music.title().isEmpty());
    EXPECT_TRUE(music.artwork().isNull());
    // One change to playing and one back. The two kind switches in between refill the item without
    // reporting a change of playing state.
    EXPECT_EQ(playing.count(), 2);
}

TEST(MusicDemo, CoverIsTheGradientWithItsTwoShapes)
{
    const QImage cover = DemoCover::image();
    ASSERT_EQ(cover.size(), QSize(300, 300));
    // Orange at the top-left end of the gradient, violet at the bottom-right end.
    const QColor start = cover.pixelColor(2, 2);
    // The last index is 299, so this sample lies two pixels in from its corner, as the (2, 2)
    // sample does from the opposite one.
    const QColor end = cover.pixelColor(297, 297);
    EXPECT_GT(start.red(), 230);
    EXPECT_LT(start.blue(), 90);
    EXPECT_GT(end.blue(), 200);
    EXPECT_LT(end.red(), 150);
    // The white disc sits in the upper right, the dark bar in the lower left.
    EXPECT_GT(cover.pixelColor(195, 105).lightness(), 220);
    EXPECT_LT(cover.pixelColor(105, 243).lightness(), 60);
}

TEST(CalendarDemo, OneDemoMeetingAtTheHeadUntilRemoved)
{
    Testing::FakeClock clock;
    Platform::XdgDesktopEntries entries;
    Platform::ProcessLauncher launcher;
    CalendarStore store(clock, entries, launcher);
    QSignalSpy changed(&store, &CalendarStore::itemsChanged);

    store.injectDemoMeeting(true);
    // Replaces the first demo meeting instead of adding a second. The flag goes into the id and
    // picks the kind of place: a location for false, a link's host for true.
    store.injectDemoMeeting(false);
    ASSERT_EQ(store.items().size(), 1);
    const CalendarItem item = store.items().first();
    EXPECT_EQ(item.id, "demo-false");
    EXPECT_EQ(item.start, clock.now().addSecs(240));
    EXPECT_EQ(item.end, item.start.addSecs(3600));
    EXPECT_FALSE(item.hasMeeting());
    EXPECT_EQ(item.place(), "Studio 2");
    // Four minutes away: the closed band announces it.
    EXPECT_EQ(store.upcomingValue().value<CalendarItem>().id, "demo-false");

    store.injectDemoMeeting(true);
    EXPECT_EQ(store.items().first().place(), "meet.google.com");

    store.removeDemoMeetings();
    EXPECT_TRUE(store.items().isEmpty());
    // Three injections and one removal make four changes; the replacements do not report their
    // removal separately.
    EXPECT_EQ(changed.count(), 4);
}

} // namespace
