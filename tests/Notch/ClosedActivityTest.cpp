/*
 * Checks how the closed notch band picks what it shows and when that choice changes. The first
 * tests call the static functions decide and bandKey with hand-made ClosedInputs, so each case
 * depends only on its arguments and a fixed time. The lifecycle tests run a ClosedActivity that
 * pulls its inputs through a callback: a test edits the shared inputs, triggers a recompute with a
 * call such as updateActivity or flash, then moves a fake clock so that scheduled toast ends,
 * rechecks and refreshes fire. An edit to the inputs shows only after such a recompute.
 */
#include "Notch/ClosedActivity.h"

#include "Base/Prefs.h"
#include "Platform/UserDefaults.h"

#include "FakeClock.h"
#include "FakeTextMeasurer.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

using LK = NotchToast::LevelKind;

// A constant start time keeps ages and deadlines exact, so a case can sit right on a limit such as
// 6 s.
QDateTime base()
{
    return QDateTime(QDate(2026, 3, 2), QTime(9, 0));
}

// Every source of activity present at once, every preference on.
ClosedInputs everything(const QDateTime& now)
{
    // With all sources on, switching one off must reveal the next in rank; a row that expects a
    // lower kind therefore has to silence all those above it.
    ClosedInputs in;
    in.timerRinging = true;
    in.timers = {BandTimer{now.addSecs(60), std::nullopt}};
    in.timerNow = now;
    in.approvalsPending = true;
    in.agentBusy = true;
    in.eventUpcoming = true;
    in.musicPlaying = true;
    in.notchCount = 1;
    return in;
}

// Each row edits its own fresh copy of the full inputs, so rows cannot affect each other. Rows
// that test one source alone first reset the copy to ClosedInputs{}, whose preferences are on by
// default.
TEST(ClosedActivityDecide, PrecedenceWithEachPreferenceSwitchedOff)
{
    const QDateTime now = base();
    struct Row {
        const char* what;
        bool toast;
        std::function<void(ClosedInputs&)> change;
        NotchState::Closed kind;
        bool timerRunning;
    };
    // Ringing outranks agents, events and music, so the rows for those kinds must turn it off
    // first. The entry in timers stays, which is why timerRunning is still expected to be true.
    const auto noRing = [](ClosedInputs& in) { in.timerRinging = false; };
    const Row rows[] = {
        {"nothing at all", false, [](ClosedInputs& in) { in = ClosedInputs{}; }, NotchState::Closed::idle, false},
        {"a toast beats everything", true, [](ClosedInputs&) {}, NotchState::Closed::toast, true},
        {"a toast with every preference off", true,
         [](ClosedInputs& in) { in.liveAgents = in.liveCalendar = in.liveTimer = in.liveMusic = false; },
         NotchState::Closed::toast, true},
        {"a ringing timer beats agents", false, [](ClosedInputs&) {}, NotchState::Closed::timer, true},
        {"a ringing timer with liveTimer off", false,
         [](ClosedInputs& in) {
             // The list is emptied as well, so the expected timerRunning can come only from the
             // ringing flag. Ringing also ignores liveTimer, unlike a timer that is merely
             // counting down.
             in.liveTimer = false;
             in.timers.clear();
         },
         NotchState::Closed::timer, true},
        {"agents beat the event", false, noRing, NotchState::Closed::agent, true},
        {"liveAgents off gives the event", false,
         [&](ClosedInputs& in) {
             noRing(in);
             in.liveAgents = false;
         },
         NotchState::Closed::event, true},
        {"liveCalendar off gives the running timer", false,
         [&](ClosedInputs& in) {
             noRing(in);
             in.liveAgents = in.liveCalendar = false;
         },
         NotchState::Closed::timer, true},
        {"liveTimer off gives music, the timer still runs", false,
         [&](ClosedInputs& in) {
             noRing(in);
             // liveTimer hides the countdown from the band but does not change timerRunning, which
             // reports the timer itself and not what is shown.
             in.liveAgents = in.liveCalendar = in.liveTimer = false;
         },
         NotchState::Closed::music, true},
        {"liveMusic off gives idle", false,
         [&](ClosedInputs& in) {
             noRing(in);
             in.liveAgents = in.liveCalendar = in.liveTimer = in.liveMusic = false;
         },
         NotchState::Closed::idle, true},
        {"pending approvals alone", false,
         [](ClosedInputs& in) {
             in = ClosedInputs{};
             in.approvalsPending = true;
         },
         NotchState::Closed::agent, false},
        {"a working or waiting session alone", false,
         [](ClosedInputs& in) {
             in = ClosedInputs{};
             in.agentBusy = true;
         },
         NotchState::Closed::agent, false},
        {"a session finished 5.9 s ago", false,
         [&](ClosedInputs& in) {
             in = ClosedInputs{};
             // A finished session holds the band for less than 6 s: at 5.9 s it still counts, and
             // at exactly 6 s, in the next row, it no longer does.
             in.finishedAt = {now.addMSecs(-5900)};
         },
         NotchState::Closed::agent, false},
        {"a session finished exactly 6 s ago", false,
         [&](ClosedInputs& in) {
             in = ClosedInputs{};
             in.finishedAt = {now.addSecs(-6)};
         },
         NotchState::Closed::idle, false},
        {"music alone", false,
         [](ClosedInputs& in) {
             in = ClosedInputs{};
             in.musicPlaying = true;
         },
         NotchState::Closed::music, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClosedInputs in = everything(now);
        row.change(in);
        const ClosedDecision decision = ClosedActivity::decide(in, row.toast, now);
        EXPECT_EQ(NotchState::toString(decision.kind), NotchState::toString(row.kind));
        EXPECT_EQ(decision.timerRunning, row.timerRunning);
    }
}

// The expected delay is 6 s minus the age of the newest finish, plus 0.05 s so that the recheck
// lands after the window has closed. For finishes 4 s and 2 s ago that is 6 - 2 + 0.05 = 4.05.
// Without a finish inside the window there is no recheck.
TEST(ClosedActivityDecide, RecheckIsDueJustAfterTheNewestFinishLeavesItsWindow)
{
    const QDateTime now = base();
    struct Row {
        const char* what;
        QList<qint64> finishedMsAgo;
        bool liveAgents;
        std::optional<double> recheckIn;
    } rows[] = {
        {"none finished", {}, true, std::nullopt},
        {"5.9 s ago", {5900}, true, 0.15},
        {"exactly 6 s ago", {6000}, true, std::nullopt},
        {"2 s and 4 s ago", {4000, 2000}, true, 4.05},
        {"liveAgents off still rechecks", {1000}, false, 5.05},
        {"an old finish beside a new one", {30000, 500}, true, 5.55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClosedInputs in;
        in.liveAgents = row.liveAgents;
        for (qint64 ms : row.finishedMsAgo)
            in.finishedAt.append(now.addMSecs(-ms));
        const auto decision = ClosedActivity::decide(in, false, now);
        // Must stop the test on a mismatch, because the next check dereferences decision.recheckIn
        // whenever the row expects a value.
        ASSERT_EQ(decision.recheckIn.has_value(), row.recheckIn.has_value());
        if (row.recheckIn) {
            EXPECT_NEAR(*decision.recheckIn, *row.recheckIn, 1e-9);
        }
        // The preference hides the agent kind but leaves the recheck in place: 1 s after a finish
        // the band is idle, yet a recheck is still due in 5.05 s.
        if (!row.liveAgents) {
            EXPECT_EQ(NotchState::toString(decision.kind), "idle");
        }
    }
}

// A level toast is keyed by its kind alone, so a run of volume steps counts as the same band
// content. Other toasts put their values into the key, so battery 10 and battery 5 differ.
TEST(ClosedActivityKey, LevelStepsKeepOneKeyPerKindAndOtherToastsChangeIt)
{
    const auto key = [](NotchState::Closed kind, std::optional<NotchToast> toast = std::nullopt) {
        return ClosedActivity::bandKey(kind, toast);
    };
    EXPECT_EQ(key(NotchState::Closed::idle), "idle");
    EXPECT_EQ(key(NotchState::Closed::music), "music");
    EXPECT_EQ(key(NotchState::Closed::timer), "timer");
    EXPECT_EQ(key(NotchState::Closed::agent), "agent");
    EXPECT_EQ(key(NotchState::Closed::event), "event");
    // The toast argument matters only when the kind is toast; with any other kind it is ignored.
    EXPECT_EQ(key(NotchState::Closed::music, NotchToast::battery(3)), "music");
    // The toast kind without a toast still gives a key, made of the bare prefix.
    EXPECT_EQ(key(NotchState::Closed::toast), "toast-");

    const QString volume = key(NotchState::Closed::toast, NotchToast::level(LK::volume, 0.3, false));
    EXPECT_EQ(volume, "toast-level-volume");
    // Both the level and the flag differ from the call above, and neither may enter the key.
    EXPECT_EQ(key(NotchState::Closed::toast, NotchToast::level(LK::volume, 0.4, true)), volume);
    EXPECT_EQ(key(NotchState::Closed::toast, NotchToast::level(LK::brightness, 0.3, false)), "toast-level-brightness");

    EXPECT_EQ(key(NotchState::Closed::toast, NotchToast::battery(10)), "toast-battery(percent: 10)");
    EXPECT_NE(key(NotchState::Closed::toast, NotchToast::battery(10)),
              key(NotchState::Closed::toast, NotchToast::battery(5)));
    EXPECT_NE(key(NotchState::Closed::toast, NotchToast::capsLock(true)),
              key(NotchState::Closed::toast, NotchToast::capsLock(false)));
}

TEST(ClosedActivityInputs, PreferencesSwitchTheirKindsOff)
{
    Testing::TempPrefs temp;
    Prefs& prefs = temp.prefs;
    ClosedInputs in;
    in.readPreferences(prefs);
    EXPECT_TRUE(in.liveAgents && in.liveCalendar && in.liveTimer && in.liveMusic);

    prefs.setLiveAgents(false);
    prefs.setLiveMusic(false);
    // Reading again into the same object must overwrite flags that an earlier read had set to
    // true.
    in.readPreferences(prefs);
    EXPECT_FALSE(in.liveAgents);
    EXPECT_TRUE(in.liveCalendar);
    EXPECT_TRUE(in.liveTimer);
    EXPECT_FALSE(in.liveMusic);
}

// The activity gets a copy of inputs on each request, so tests change the member and then cause a
// recompute. The clock, measurer and inputs are declared before the activity, so they are built
// first and destroyed after it.
class ClosedActivityLifecycle : public ::testing::Test {
protected:
    ClosedActivityLifecycle()
    {
        inputs.notchCount = 1;
        activity.setInputSource([this] { return inputs; });
    }

    Testing::FakeClock clock{base()};
    Testing::FakeTextMeasurer measurer;
    ClosedInputs inputs;
    ClosedActivity activity{clock, measurer};
};

// Each toast is checked 0.01 s before and 0.01 s after its display time. One activity serves the
// whole list, so a toast that failed to end would spill into the next round.
TEST_F(ClosedActivityLifecycle, EachToastStaysForItsDisplayTime)
{
    const NotchToast toasts[] = {
        NotchToast::battery(5),
        NotchToast::charging(50),
        NotchToast::bluetooth("Buds", "earbuds", true, 90),
        NotchToast::capsLock(true),
        NotchToast::level(LK::brightness, 0.7, false),
        NotchToast::network(false, true),
        NotchToast::lowPower(true),
        NotchToast::display("Studio", false),
        NotchToast::silent(false),
        NotchToast::capture(QUrl("file:///tmp/a.png"), false),
        NotchToast::unlocked(),
        NotchToast::fullyCharged(),
    };
    for (const NotchToast& toast : toasts) {
        SCOPED_TRACE(toast.kind().toStdString());
        activity.flash(toast);
        EXPECT_EQ(activity.toast(), toast);
        EXPECT_EQ(NotchState::toString(activity.closed()), "toast");
        clock.advance(toast.displayTime() - 0.01);
        EXPECT_EQ(activity.toast(), toast);
        clock.advance(0.02);
        EXPECT_EQ(activity.toast(), std::nullopt);
        EXPECT_EQ(NotchState::toString(activity.closed()), "idle");
    }
}

TEST_F(ClosedActivityLifecycle, ANewerToastReplacesTheOlderAndRestartsTheTime)
{
    activity.flash(NotchToast::battery(10));
    clock.advance(1.0);
    activity.flash(NotchToast::capsLock(true));
    EXPECT_EQ(activity.toast(), NotchToast::capsLock(true));
    // Caps Lock was flashed at 1.0 s and lasts 1.4 s, so it must be there at 2.39 s and gone at
    // 2.41 s. The battery toast's own end, at 5.0 s, no longer counts.
    clock.advance(1.39);
    EXPECT_EQ(activity.toast(), NotchToast::capsLock(true));
    clock.advance(0.02);
    EXPECT_EQ(activity.toast(), std::nullopt);

    // A level toast after a battery one stays its own 1.6 s, not what was left of 5.0 s.
    activity.flash(NotchToast::battery(10));
    clock.advance(0.5);
    activity.flash(NotchToast::level(LK::volume, 0.5, false));
    clock.advance(1.59);
    EXPECT_TRUE(activity.toast().has_value());
    clock.advance(0.02);
    EXPECT_EQ(activity.toast(), std::nullopt);
    // Only 2.11 s have passed since the second battery toast, so its 5.0 s end would still be
    // waiting here if the newer toast had not cancelled it.
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(ClosedActivityLifecycle, AToastCoversARingingTimerUntilItEnds)
{
    inputs.timerRinging = true;
    activity.flash(NotchToast::unlocked());
    EXPECT_EQ(NotchState::toString(activity.closed()), "toast");
    // The toast takes over the kind but not the timer's status, so both are reported at the same
    // time.
    EXPECT_TRUE(activity.timerRunning());
    clock.advance(2.2);
    EXPECT_EQ(NotchState::toString(activity.closed()), "timer");
    EXPECT_EQ(activity.earOverride(), BandWidths::timerEar("Done", measurer));
}

TEST_F(ClosedActivityLifecycle, ClearToastEndsItAtOnceAndOtherwiseOnlyRecomputes)
{
    QSignalSpy changed(&activity, &ClosedActivity::changed);
    inputs.musicPlaying = true;
    // With no toast to end, the call still reads the inputs again, and that is how the music set
    // just above reaches the band.
    activity.clearToast();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(NotchState::toString(activity.closed()), "music");

    activity.flash(NotchToast::battery(4));
    activity.clearToast();
    EXPECT_EQ(activity.toast(), std::nullopt);
    EXPECT_EQ(NotchState::toString(activity.closed()), "music");
    // Clearing by hand must also cancel the scheduled end, or it would fire later with no toast of
    // its own to clear.
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(ClosedActivityLifecycle, WithoutNotchesAScheduledClearStillEndsTheToast)
{
    inputs.notchCount = 0;
    activity.flash(NotchToast::display("Studio", true));
    clock.advance(2.8);
    EXPECT_EQ(activity.toast(), std::nullopt);
    EXPECT_EQ(activity.earOverride(), std::nullopt);
}

// The newest finish is 2 s old, so the recheck is due at 6 - 2 + 0.05 = 4.05 s. The two updates
// account for the first two signals, and the recheck between 4.04 s and 4.06 s gives the third.
TEST_F(ClosedActivityLifecycle, TheBandFallsBackJustAfterTheNewestFinishedSession)
{
    QSignalSpy changed(&activity, &ClosedActivity::changed);
    inputs.finishedAt = {base().addSecs(-4), base().addSecs(-2)};
    activity.updateActivity();
    EXPECT_EQ(NotchState::toString(activity.closed()), "agent");
    EXPECT_EQ(clock.pending(), 1);

    // A later update with no session left in its window keeps the recheck.
    const auto finished = inputs.finishedAt;
    // This update finds no finish and so asks for no recheck, which must not cancel the one
    // already pending. The list is put back afterwards so that the recheck sees the real sessions.
    inputs.finishedAt.clear();
    activity.updateActivity();
    inputs.finishedAt = finished;

    clock.advance(4.04);
    EXPECT_EQ(changed.count(), 2);
    clock.advance(0.02);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(NotchState::toString(activity.closed()), "idle");
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(ClosedActivityLifecycle, ANewerFinishReplacesThePendingRecheck)
{
    inputs.finishedAt = {base().addSecs(-5)};
    activity.updateActivity();
    clock.advance(0.5);
    inputs.finishedAt.append(clock.now());
    activity.updateActivity();
    // The first finish set a recheck at 1.05 s; the one at 0.5 s moves it to 6.55 s. A count of 2
    // would mean the old one was left behind.
    EXPECT_EQ(clock.pending(), 1);

    clock.advance(1.0); // past the first session's recheck
    EXPECT_EQ(NotchState::toString(activity.closed()), "agent");
    // Brings the clock to 6.56 s, just past the moved recheck.
    clock.advance(5.06);
    EXPECT_EQ(NotchState::toString(activity.closed()), "idle");
}

TEST_F(ClosedActivityLifecycle, RefreshesEveryTwentySeconds)
{
    QSignalSpy changed(&activity, &ClosedActivity::changed);
    activity.start();
    inputs.eventUpcoming = true;
    clock.advance(19.9);
    // The new input alone signals nothing, and neither does start: the first recompute waits for
    // the full 20 s.
    EXPECT_EQ(changed.count(), 0);
    clock.advance(0.1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(NotchState::toString(activity.closed()), "event");
    // One long step must run each refresh it passes, at 40 s and at 60 s, which brings the count
    // to 3.
    clock.advance(40);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ClosedActivityLifecycle, NudgeAsksForOneShakePerCall)
{
    QSignalSpy nudged(&activity, &ClosedActivity::nudged);
    activity.nudge();
    activity.nudge();
    EXPECT_EQ(nudged.count(), 2);
}

TEST_F(ClosedActivityLifecycle, SideWidthFollowsTheKindAndTheTimerTicks)
{
    QSignalSpy ears(&activity, &ClosedActivity::earsChanged);
    inputs.timers = {BandTimer{base().addMSecs(42300), std::nullopt}};
    inputs.timerNow = base();
    activity.updateActivity();
    EXPECT_EQ(NotchState::toString(activity.closed()), "timer");
    // The time left is rounded up to whole seconds, so 42.3 s reads 0:43.
    EXPECT_EQ(activity.earOverride(), BandWidths::timerEar("0:43", measurer));

    // Moving the timer's now back an hour leaves 3642.3 s, which rounds up to 1:00:43 and needs a
    // wider ear. updateEars picks this up without a full updateActivity, and the count of 1 covers
    // both calls.
    inputs.timerNow = base().addSecs(-3600);
    activity.updateEars();
    EXPECT_EQ(ears.count(), 1);
    EXPECT_EQ(activity.earOverride(), BandWidths::timerEar("1:00:43", measurer));

    inputs.timers.clear();
    inputs.agentBusy = true;
    inputs.agentPhaseWord = "Needs input";
    activity.updateActivity();
    EXPECT_EQ(activity.earOverride(), BandWidths::agentEar("Needs input", measurer));

    inputs.agentBusy = false;
    inputs.musicPlaying = true;
    activity.updateActivity();
    // Music sets no width of its own, so the override has to be cleared and not left at the
    // agent's width.
    EXPECT_EQ(activity.earOverride(), std::nullopt);

    activity.flash(NotchToast::level(LK::volume, 0.1, false));
    EXPECT_EQ(activity.earOverride(), 84.0);
}

// When the owner is deleted, both the periodic refresh and the toast's end are still scheduled on
// a clock that lives on. Advancing 30 s passes both times, and a callback that still ran would
// touch the deleted object.
TEST_F(ClosedActivityLifecycle, NothingRunsOnceTheOwnerIsGone)
{
    auto* owned = new ClosedActivity(clock, measurer);
    int calls = 0;
    owned->setInputSource([&] {
        ++calls;
        return ClosedInputs{};
    });
    owned->start();
    owned->flash(NotchToast::battery(1));
    // Taken after start and flash, since those may read the inputs themselves; only calls made
    // after the deletion count.
    const int before = calls;
    delete owned;
    clock.advance(30);
    EXPECT_EQ(calls, before);
}

} // namespace
