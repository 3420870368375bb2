#include "Design/AnimationTicker.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(AnimationTicker, OneTimerServesEverySubscriberUntilTheLastLeaves)
{
    Testing::FakeClock clock;
    AnimationTicker& ticker = AnimationTicker::of(clock);
    EXPECT_EQ(&ticker, &AnimationTicker::of(clock));
    EXPECT_FALSE(ticker.isTicking());

    QObject a;
    auto b = std::make_unique<QObject>();
    int na = 0, nb = 0, nd = 0;
    Platform::TimerHandle hd;
    auto ha = ticker.subscribe(&a, [&] { ++na; });
    ticker.subscribe(b.get(), [&] { ++nb; });
    // Cancelling another subscriber from inside a tick keeps it from running in that tick.
    auto hc = ticker.subscribe(&a, [&] { hd.cancel(); });
    hd = ticker.subscribe(&a, [&] { ++nd; });
    EXPECT_EQ(clock.pending(), 1);
    EXPECT_EQ(ticker.subscriberCount(), 4);

    clock.advance(AnimationTicker::kFrameInterval);
    EXPECT_EQ(na, 1);
    EXPECT_EQ(nb, 1);
    EXPECT_EQ(nd, 0);
    EXPECT_FALSE(hd.isActive());

    b.reset(); // a subscriber whose context is gone is dropped
    clock.advance(AnimationTicker::kFrameInterval);
    EXPECT_EQ(na, 2);
    EXPECT_EQ(nb, 1);
    EXPECT_EQ(ticker.subscriberCount(), 2);

    ha.cancel();
    hc.cancel();
    EXPECT_FALSE(ticker.isTicking());
    EXPECT_EQ(clock.pending(), 0);
    clock.advance(1);
    EXPECT_EQ(na, 2);

    // It starts again for the next one.
    ticker.subscribe(&a, [&] { ++na; });
    clock.advance(AnimationTicker::kFrameInterval);
    EXPECT_EQ(na, 3);
}

} // namespace
