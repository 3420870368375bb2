/*
 * Checks countdown timers from start to ring, and two ways of driving them from outside: URL
 * commands, and actions that reach the store through a bridge. Each test gets a fresh store over a
 * fake clock, sound player and notifier, and advances the clock by hand. A finished timer leaves
 * the list at a tick, and the last one to finish is held apart as the ringing one until it is
 * stopped, restarted or has rung for over a minute. Many expected values therefore follow from the
 * half-second tick and the two-second repeat of the sound.
 */
#include "Features/Timers/TimerStore.h"
#include "Features/Timers/TimerIntents.h"

#include "FakeClock.h"
#include "FakeNotifier.h"
#include "FakeSoundPlayer.h"
#include "LogCount.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>

namespace {

using Testing::logCount;

class TimerStoreTest : public ::testing::Test {
protected:
    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::FakeNotifier notifier;
    // The store is built from the clock and both fakes, so they must be declared above it, and the
    // spy on its signal below it.
    TimerStore store{clock, &sounds, &notifier};
    QSignalSpy pages{&store, &TimerStore::openPageRequested};

    double remaining(const NotchTimer& t) const
    {
        // A paused timer carries its seconds left; a running one has only its end date, so the
        // rest is worked out from the clock and held at 0 once that date has passed.
        return t.pausedRemaining ? *t.pausedRemaining : std::max(0.0, clock.now().msecsTo(t.endDate) / 1000.0);
    }
};

TEST_F(TimerStoreTest, StartsNamesAndRefusesLengthsThatAreNoTimer)
{
    // NaN needs its own row because every ordered comparison with it is false, so a plain "not
    // above zero" check can miss it. 1e300 is finite, yet far beyond what a date in milliseconds
    // can hold.
    for (double bad :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_FALSE(store.start(bad)) << bad;
    EXPECT_TRUE(store.timers().isEmpty());
    EXPECT_EQ(logCount(log, "Timer started"), 0) << "a refused length logs nothing";

    EXPECT_TRUE(store.start(300));
    // An empty label counts as none and gets the name made from the length, unlike the two spaces
    // below.
    EXPECT_TRUE(store.start(300, QString()));
    EXPECT_TRUE(store.start(3725));
    EXPECT_TRUE(store.start(60, QStringLiteral("  ")));
    ASSERT_EQ(store.timers().size(), 4);
    EXPECT_EQ(store.timers()[0].label, "5:00 timer");
    EXPECT_EQ(store.timers()[1].label, "5:00 timer");
    // 3725 s is 3600 + 2 * 60 + 5, hence 1:02:05; hours appear only when there are some.
    EXPECT_EQ(store.timers()[2].label, "1:02:05 timer");
    EXPECT_EQ(store.timers()[3].label, "  ") << "a label of spaces is kept";
    EXPECT_EQ(store.timers()[0].endDate, clock.now().addSecs(300));
    EXPECT_EQ(logCount(log, "Timer started: 5:00 timer"), 2);
    EXPECT_GE(notifier.authorizationRequests, 1);
}

TEST_F(TimerStoreTest, AFinishedTimerRingsRaisesThePageAndNotifies)
{
    store.start(0.3, QStringLiteral("Tea <b>&</b>"));
    // Ticks come every 0.5 s: a 0.3 s timer is still listed at 0.49 and finishes at the 0.5 tick,
    // which the next step, to 0.51, passes.
    clock.advance(0.49);
    EXPECT_EQ(store.timers().size(), 1) << "not before the first tick after its end";
    EXPECT_FALSE(store.isRinging());
    clock.advance(0.02);
    EXPECT_TRUE(store.timers().isEmpty());
    ASSERT_TRUE(store.ringing());
    EXPECT_EQ(store.ringing()->label, "Tea <b>&</b>");
    EXPECT_EQ(sounds.played, QStringList{"Glass"});
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).value<NotchPage>(), NotchPage::timers);
    ASSERT_EQ(notifier.posted.size(), 1);
    EXPECT_EQ(notifier.posted[0].summary, "Timer done");
    // Plain text here: the notifier escapes it for a server that reads markup.
    EXPECT_EQ(notifier.posted[0].body, "Tea <b>&</b>");
    // The notification goes by the timer's own id, which is how the stop further down withdraws
    // exactly this one.
    EXPECT_EQ(notifier.posted[0].id, store.ringing()->id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(logCount(log, "Timer done: Tea"), 1);

    // The sound repeats every 2 s until the ring is stopped, which withdraws the notification.
    clock.advance(4.0);
    // Sounds fell at 0.5, 2.5 and 4.5 s; the clock now stands at 4.51.
    EXPECT_EQ(sounds.played.size(), 3);
    // Created only now, so the count leaves out the change made when the ring began.
    QSignalSpy ringing(&store, &TimerStore::ringingChanged);
    store.stopRinging();
    EXPECT_FALSE(store.isRinging());
    EXPECT_EQ(ringing.count(), 1);
    EXPECT_EQ(notifier.removed, QStringList{notifier.posted[0].id});
    clock.advance(10);
    EXPECT_EQ(sounds.played.size(), 3) << "no sound after the stop";
    EXPECT_EQ(clock.pending(), 0) << "nothing ticks once nothing counts or rings";
}

TEST_F(TimerStoreTest, RingingStopsItselfAfterAMinuteAndRestartThenDoesNothing)
{
    store.start(1, QStringLiteral("Eggs"));
    clock.advance(1.0);
    ASSERT_TRUE(store.isRinging());
    // The ring began at 1 s, so repeats at 3, 5 and so on up to 61 s make thirty. The limit must
    // be passed, not just reached, and the ring ends before a sound at 63 s.
    clock.advance(60.0);
    EXPECT_TRUE(store.isRinging()) << "60 s after the start is not yet more than 60 s";
    clock.advance(2.0);
    EXPECT_FALSE(store.isRinging());
    EXPECT_EQ(sounds.played.size(), 31) << "the first ring and thirty repeats";
    EXPECT_EQ(notifier.removed.size(), 1);
    // Restart works from the ringing timer, and that is gone once the ring has ended by itself.
    store.restart();
    EXPECT_TRUE(store.timers().isEmpty());
}

TEST_F(TimerStoreTest, TwoTimersEndingInOneTickBothNotifyAndTheLastRings)
{
    store.start(1.1, QStringLiteral("a"));
    store.start(1.2, QStringLiteral("b"));
    store.start(30, QStringLiteral("c"));
    QSignalSpy changes(&store, &TimerStore::timersChanged);
    // Ends at 1.1 and 1.2 s both lie between the ticks at 1.0 and 1.5, so one tick collects the
    // two timers.
    clock.advance(1.5);
    EXPECT_EQ(changes.count(), 1) << "both leave the list in one change";
    ASSERT_EQ(store.timers().size(), 1);
    EXPECT_EQ(store.timers()[0].label, "c");
    ASSERT_EQ(notifier.posted.size(), 2);
    EXPECT_EQ(notifier.posted[0].body, "a");
    EXPECT_EQ(notifier.posted[1].body, "b");
    EXPECT_EQ(store.ringing()->label, "b");
    store.stopRinging();
    EXPECT_EQ(notifier.removed, QStringList{notifier.posted[1].id}) << "only the ringing one is withdrawn";
}

TEST_F(TimerStoreTest, PauseFreezesAndResumeCountsOn)
{
    store.start(20, QStringLiteral("Tea"));
    clock.advance(7.6);
    store.togglePause(store.timers()[0]);
    ASSERT_TRUE(store.timers()[0].pausedRemaining);
    // 20 - 7.6 leaves 12.4 s, which must survive the 300 s that pass while paused.
    EXPECT_NEAR(*store.timers()[0].pausedRemaining, 12.4, 1e-9);
    clock.advance(300);
    EXPECT_FALSE(store.isRinging()) << "a paused timer never finishes";
    EXPECT_NEAR(remaining(store.timers()[0]), 12.4, 1e-9);

    // Copied before the resume, so it still says paused. A toggle going by the id alone would
    // pause the running timer again.
    const NotchTimer outdated = store.timers()[0];
    store.togglePause(store.timers()[0]);
    EXPECT_FALSE(store.timers()[0].pausedRemaining);
    EXPECT_NEAR(remaining(store.timers()[0]), 12.4, 0.001);
    store.togglePause(outdated);
    EXPECT_FALSE(store.timers()[0].pausedRemaining) << "an outdated copy changes nothing";

    // Leaves 0.1 s of the 12.4; the next second carries the clock past the end and a tick.
    clock.advance(12.3);
    EXPECT_FALSE(store.isRinging());
    clock.advance(1.0);
    EXPECT_TRUE(store.isRinging());
}

TEST_F(TimerStoreTest, CancelAndRestart)
{
    store.start(90, QStringLiteral("Tea"));
    store.start(60);
    store.cancel(store.timers()[1]);
    ASSERT_EQ(store.timers().size(), 1);
    clock.advance(90);
    ASSERT_TRUE(store.isRinging());
    store.cancel(*store.ringing());
    EXPECT_TRUE(store.isRinging()) << "cancel leaves the ringing";

    // Kept before the restart, which clears the ringing timer; the new timer must get an id of its
    // own.
    const QUuid rang = store.ringing()->id;
    store.restart();
    EXPECT_FALSE(store.isRinging());
    ASSERT_EQ(store.timers().size(), 1);
    EXPECT_EQ(store.timers()[0].label, "Tea");
    EXPECT_EQ(store.timers()[0].total, 90);
    EXPECT_NE(store.timers()[0].id, rang);
    // Restarting goes through a normal start, so it logs that line a second time besides its own.
    EXPECT_EQ(logCount(log, "Timer started: Tea"), 2);
    EXPECT_EQ(logCount(log, "Timer restarted: Tea"), 1);
    EXPECT_EQ(notifier.removed.size(), 1);
}

TEST_F(TimerStoreTest, TimerCommandTable)
{
    struct Case {
        const char* url;
        bool handled;
        double seconds; // 0: nothing starts
        const char* label;
    };
    // Explicit units are added up, as in 3600 + 1800 + 5 = 5405, and win over a duration; the
    // duration counts when they come to 0, so 1h 5m gives 3900. The first of two labels is used,
    // and an empty one yields the default name. The last two rows are not handled: one has another
    // host, the other no host at all, since "timer" is then the path.
    const Case cases[] = {
        {"quillmere://timer?minutes=2&label=Tea", true, 120, "Tea"},
        {"quillmere://timer?seconds=0&duration=1h%205m", true, 3900, "1:05:00 timer"},
        {"quillmere://timer?minutes=2&duration=1h", true, 120, "2:00 timer"},
        {"quillmere://timer?hours=1&minutes=30&seconds=5", true, 5405, "1:30:05 timer"},
        {"quillmere://timer?label=a&label=b&minutes=1", true, 60, "a"},
        {"quillmere://timer?minutes=1&label=", true, 60, "1:00 timer"},
        {"quillmere://timer?minutes=abc", true, 0, ""},
        {"quillmere://timer?minutes=-3", true, 0, ""},
        {"quillmere://timer?hours=1e9", true, 0, ""},
        {"quillmere://timer?hours=99999999999999999999999999", true, 0, ""},
        {"quillmere://timer", true, 0, ""},
        {"quillmere://search?minutes=2", false, 0, ""},
        {"quillmere:timer?minutes=2", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const int opened = pages.count();
        EXPECT_EQ(store.handle(QUrl(QString::fromLatin1(c.url))), c.handled);
        // A handled command asks for the page even when its length is refused.
        EXPECT_EQ(pages.count(), opened + (c.handled ? 1 : 0));
        if (c.seconds > 0) {
            ASSERT_EQ(store.timers().size(), 1);
            EXPECT_EQ(store.timers()[0].total, c.seconds);
            EXPECT_EQ(store.timers()[0].label, QString::fromUtf8(c.label));
            // Empties the list for the next row, which expects to find one timer or none.
            store.cancel(store.timers()[0]);
        } else {
            EXPECT_TRUE(store.timers().isEmpty());
        }
    }
    // Bad lengths only log; the bare command says nothing.
    EXPECT_EQ(logCount(log, "Cannot start the timer"), 4);
}

TEST_F(TimerStoreTest, ActionsAnswerWhatHappened)
{
    // Its callbacks are still unset here, and the actions must answer without them.
    IntentBridge bridge;
    const auto start = [&bridge](double seconds, std::optional<QString> label = std::nullopt) {
        return StartNotchTimer{seconds, std::move(label)}.perform(bridge);
    };
    // Before the launch installs the bridge, nothing starts and nothing says it did.
    EXPECT_EQ(start(300), "No timer was started.");
    EXPECT_EQ(CancelNotchTimers{}.perform(bridge), "No timers are running.");

    bridge.startTimer = [this](double s, std::optional<QString> label) { return store.start(s, label); };
    bridge.cancelTimers = [this] {
        // Works on a copy, because cancelling changes the store's list; the copy also keeps the
        // number to report.
        const QList<NotchTimer> all = store.timers();
        for (const NotchTimer& t : all)
            store.cancel(t);
        return int(all.size());
    };
    // This lower bound belongs to the action: the store itself accepts a timer of 0.3 s. Exactly 1
    // s passes below.
    EXPECT_EQ(start(0.5), "That timer is too short.");
    EXPECT_EQ(start(std::numeric_limits<double>::quiet_NaN()), "That timer is too short.");
    EXPECT_EQ(start(std::numeric_limits<double>::infinity()), "That timer is too long.");
    EXPECT_TRUE(store.timers().isEmpty());

    EXPECT_TRUE(start(120, QStringLiteral("Tea")).endsWith(" timer started."));
    EXPECT_TRUE(start(1).endsWith(" timer started."));
    EXPECT_TRUE(start(5400).endsWith(" timer started."));
    ASSERT_EQ(store.timers().size(), 3);
    EXPECT_EQ(store.timers()[0].label, "Tea");
    EXPECT_EQ(store.timers()[1].label, "0:01 timer");

    // Finishes the 1 s timer, which moves from the list to the ring. Two timers are left to
    // cancel, so the first call has something to report and the second has not.
    clock.advance(1.0);
    ASSERT_TRUE(store.isRinging());
    EXPECT_EQ(CancelNotchTimers{}.perform(bridge), "Cancelled.");
    EXPECT_EQ(CancelNotchTimers{}.perform(bridge), "No timers are running.");
    EXPECT_TRUE(store.isRinging()) << "the ringing goes on";
}

} // namespace
