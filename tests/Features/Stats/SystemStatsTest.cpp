/*
 * Checks when the system sampler reads its source and what it publishes from the readings. Each
 * test builds the sampler over a fake clock and a fake source, adds a viewer with start() and
 * moves the clock by hand, so seconds of sampling pass without waiting. The source's read count
 * shows whether sampling runs, and readings replaced between ticks drive the published values.
 */
#include "Features/Stats/SystemStats.h"

#include "FakeClock.h"
#include "FakeStatsSource.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using NotchCore::CpuTicks;
using NotchCore::NetBytes;

struct Sampler {
    Testing::FakeClock clock;
    Testing::FakeStatsSource source;
    // Declared after the clock and the source because it is built from them; members are destroyed
    // in reverse order, so it also goes first.
    SystemStats stats{source, clock};

    Sampler()
    {
        source.cpu = CpuTicks{100, 1000};
        source.mem = NotchCore::MemoryInfo{16e9, 4e9};
        source.net = NetBytes{0, 0};
        source.space = Platform::DiskSpace{250e9, 500e9};
    }
};

TEST(SystemStats, OneTimerServesEveryViewerAndNothingRunsAtRest)
{
    Sampler s;
    EXPECT_EQ(s.clock.pending(), 0);
    s.clock.advance(5);
    EXPECT_EQ(s.source.reads, 0) << "nothing is read without a viewer";

    s.stats.start();
    EXPECT_EQ(s.source.reads, 1) << "the first viewer samples at once";
    s.stats.start();
    EXPECT_EQ(s.source.reads, 1);
    EXPECT_EQ(s.clock.pending(), 1);
    // Three seconds add three reads to the first one: two viewers still share one read a second.
    s.clock.advance(3);
    EXPECT_EQ(s.source.reads, 4);

    s.stats.stop();
    EXPECT_TRUE(s.stats.isSampling());
    s.clock.advance(1);
    EXPECT_EQ(s.source.reads, 5);
    s.stats.stop();
    EXPECT_FALSE(s.stats.isSampling());
    EXPECT_EQ(s.clock.pending(), 0);
    s.clock.advance(5);
    EXPECT_EQ(s.source.reads, 5);
    // A stop without a start leaves no viewer below none.
    s.stats.stop();
    EXPECT_EQ(s.stats.viewers(), 0);
    s.stats.start();
    EXPECT_TRUE(s.stats.isSampling());
    s.stats.stop();
}

TEST(SystemStats, PublishesMemoryAndDiskAtOnceAndRatesOneSecondLater)
{
    Sampler s;
    QSignalSpy sampled(&s.stats, &SystemStats::sampled);
    s.stats.start();
    EXPECT_EQ(sampled.size(), 1);
    EXPECT_EQ(s.stats.memUsed(), 4e9);
    EXPECT_EQ(s.stats.memTotal(), 16e9);
    EXPECT_EQ(s.stats.diskFree(), 250e9);
    // A load is the difference between two readings, so a single reading gives 0 and no history.
    EXPECT_EQ(s.stats.cpu(), 0);
    EXPECT_TRUE(s.stats.cpuHistory().isEmpty());

    // A second of full load and 2 MB received.
    s.source.cpu = CpuTicks{1100, 2000};
    s.source.net = NetBytes{2'000'000, 10'000};
    s.clock.advance(1);
    // Busy ticks rose from 100 to 1100 and total ticks from 1000 to 2000, and 1000 / 1000 is 1.0.
    EXPECT_DOUBLE_EQ(s.stats.cpu(), 1.0);
    EXPECT_DOUBLE_EQ(s.stats.down(), 2'000'000);
    EXPECT_DOUBLE_EQ(s.stats.up(), 10'000);
    EXPECT_EQ(s.stats.cpuHistory(), QList<double>{1.0});

    // Failed reads keep what was published.
    s.source.mem.reset();
    s.source.space.reset();
    s.clock.advance(1);
    EXPECT_EQ(s.stats.memUsed(), 4e9);
    EXPECT_EQ(s.stats.diskTotal(), 500e9);

    const QVariantList tiles = s.stats.tiles();
    ASSERT_EQ(tiles.size(), 4);
    QStringList titles, values;
    for (const QVariant& t : tiles) {
        titles << t.toMap().value("title").toString();
        values << t.toMap().value("value").toString();
    }
    EXPECT_EQ(titles, (QStringList{"CPU", "Memory", "Network", "Storage"}));
    // 4e9 of 16e9 bytes is 25%, still taken from the last reading that succeeded.
    EXPECT_EQ(values.at(1), "25%");
    EXPECT_EQ(values.at(3), "250 GB");
    EXPECT_EQ(tiles.at(1).toMap().value("colour").toString(), "join");
    EXPECT_EQ(tiles.at(2).toMap().value("colour").toString(), "highlight");
    EXPECT_TRUE(tiles.at(1).toMap().value("isMeter").toBool());
    s.stats.stop();
}

} // namespace
