/*
 * Checks the hand-driven clock, then the system clock and the debouncer that runs on a clock. Fake
 * time moves only through advance(), which runs the due jobs on the way, while the system clock
 * test has to wait in real time.
 */
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <vector>

using Platform::Clock;
using Testing::FakeClock;

TEST(FakeClock, RunsJobsInDueOrderAndMovesNow)
{
    FakeClock clock;
    const QDateTime start = clock.now();
    std::vector<int> order;
    std::vector<qint64> seenAt;
    QObject owner;
    clock.after(0.3, &owner, [&] {
        order.push_back(3);
        seenAt.push_back(start.msecsTo(clock.now()));
    });
    clock.after(0.1, &owner, [&] {
        order.push_back(1);
        seenAt.push_back(start.msecsTo(clock.now()));
    });
    // Due at the same moment as the job before it, so the order of scheduling decides.
    clock.after(0.1, &owner, [&] { order.push_back(2); });
    clock.advance(0.2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    clock.advance(0.1); // 0.1 + 0.2 must reach a job due at 0.3
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Each job sees its own due time: the first saw 100 ms although that advance went to 200.
    EXPECT_EQ(seenAt, (std::vector<qint64>{100, 300}));
    EXPECT_EQ(clock.pending(), 0);
}

TEST(FakeClock, CancelContextAndRepeat)
{
    FakeClock clock;
    int fired = 0, ticks = 0;
    auto owner = std::make_unique<QObject>();
    auto cancelled = clock.after(1, owner.get(), [&] { ++fired; });
    clock.after(1, owner.get(), [&] { ++fired; });
    auto ticker = clock.every(0.5, nullptr, [&] { ++ticks; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    owner.reset(); // the second job's context is gone
    clock.advance(2.0);
    EXPECT_EQ(fired, 0);
    // Ticks at 0.5, 1.0, 1.5 and 2.0: the end of the advance is included.
    EXPECT_EQ(ticks, 4);
    ticker.cancel();
    clock.advance(2.0);
    EXPECT_EQ(ticks, 4);
}

TEST(FakeClock, JobScheduledFromAJobRunsWithinTheSameAdvance)
{
    FakeClock clock;
    std::vector<double> at;
    clock.after(0.11, nullptr, [&] {
        at.push_back(clock.uptime());
        clock.after(0.08, nullptr, [&] { at.push_back(clock.uptime()); });
    });
    // The inner job is due at 0.11 + 0.08 = 0.19, still inside this advance.
    clock.advance(1.0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_DOUBLE_EQ(at[0], 0.11);
    EXPECT_NEAR(at[1], 0.19, 1e-9);
}

TEST(SystemClock, AfterFiresOnceAndCancelStopsIt)
{
    Platform::SystemClock clock;
    int fired = 0, cancelledFired = 0;
    QObject owner;
    auto handle = clock.after(0.01, &owner, [&] { ++fired; });
    auto cancelled = clock.after(0.01, &owner, [&] { ++cancelledFired; });
    cancelled.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 5000));
    // Well past the 10 ms, so that a second firing or the cancelled job would show.
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_FALSE(handle.isActive());
}

TEST(Debouncer, OnlyTheLastStartRuns)
{
    FakeClock clock;
    int runs = 0;
    QObject owner;
    Platform::Debouncer debounce(clock, &owner, 0.3, [&] { ++runs; });
    debounce.start();
    clock.advance(0.2);
    // Moves the due time from 0.3 to 0.5, so nothing has run at 0.4.
    debounce.start();
    clock.advance(0.2);
    EXPECT_EQ(runs, 0);
    clock.advance(0.1);
    EXPECT_EQ(runs, 1);
}
