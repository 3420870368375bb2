/*
 * Checks how cumulative machine counters become the rates, histories and tiles of a statistics
 * page. Readings with made-up times go into a StatsSampler, which compares each one with the
 * counters it kept from before; statsTiles then turns its numbers into text, colours and meters.
 * Because a rate needs two readings, the first sample after a start acts as a baseline. The
 * remaining tests cover the formatting and drawing helpers at their limits, with no sampler
 * involved.
 */
#include "NotchCore/StatsSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace NotchCore;

namespace {

SteadyTime at(double seconds)
{
    return SteadyTime(seconds);
}

// A machine whose counters move by the given amounts each second.
struct Machine {
    // The counters start above zero, so a sampler that took a raw counter for a rate would show a
    // wrong number.
    CpuTicks ticks{1000, 4000};
    NetBytes net{5000, 7000};

    // Adds the amounts once per call and returns the running totals; the times passed to sample
    // decide how many seconds they cover. Memory and disk stay fixed.
    StatsReadings next(std::uint64_t busy, std::uint64_t idle, std::uint64_t rx, std::uint64_t tx)
    {
        ticks.busy += busy;
        ticks.total += busy + idle;
        net.rx += rx;
        net.tx += tx;
        return StatsReadings{ticks, MemoryInfo{16e9, 6e9}, net, DiskSpace{250e9, 500e9}};
    }
};

} // namespace

TEST(StatsSampler, OneTimerForAllViewers)
{
    // Both calls report a change between no viewers and some: addViewer on 0 to 1, removeViewer on
    // 1 to 0. A surplus removal leaves the count at 0 instead of -1, which is why the last
    // addViewer starts sampling again.
    StatsSampler stats;
    EXPECT_TRUE(stats.addViewer()) << "the first viewer starts sampling";
    EXPECT_FALSE(stats.addViewer());
    EXPECT_FALSE(stats.removeViewer()) << "one viewer still looks";
    EXPECT_TRUE(stats.removeViewer()) << "the last one stops it";
    EXPECT_FALSE(stats.removeViewer()) << "a stop without a start";
    EXPECT_EQ(stats.viewers(), 0);
    EXPECT_TRUE(stats.addViewer());
}

TEST(StatsSampler, SamplesAndRates)
{
    // The 8e9 given here differs from the 16e9 in the readings, so the memTotal check below shows
    // that the reading wins.
    StatsSampler stats(8e9);
    Machine m;
    stats.addViewer();
    stats.sample(at(0), m.next(0, 0, 0, 0));
    // The first sample shows memory and disk only.
    EXPECT_EQ(stats.cpu(), 0);
    EXPECT_TRUE(stats.cpuHistory().empty());
    EXPECT_TRUE(stats.downHistory().empty());
    EXPECT_EQ(stats.memUsed(), 6e9);
    EXPECT_EQ(stats.memTotal(), 16e9);
    EXPECT_EQ(stats.diskFree(), 250e9);
    EXPECT_EQ(stats.diskTotal(), 500e9);

    stats.sample(at(1), m.next(400, 0, 10'000'000, 1000));
    EXPECT_DOUBLE_EQ(stats.cpu(), 1.0) << "a second of full load";
    EXPECT_DOUBLE_EQ(stats.down(), 10'000'000);
    EXPECT_DOUBLE_EQ(stats.up(), 1000);

    // A sample 0.05 s after the previous one is measured over 0.2 s.
    stats.sample(at(1.05), m.next(1, 399, 1000, 0));
    // The load is a share of ticks, 1 / (1 + 399), and does not depend on the time. The network
    // rate does: 1000 bytes over 0.2 s are 5000 a second, where the true 0.05 s would give 20000.
    EXPECT_DOUBLE_EQ(stats.cpu(), 1.0 / 400);
    EXPECT_DOUBLE_EQ(stats.down(), 5000);

    // Failed sources keep their numbers; the others still count.
    stats.sample(at(2), StatsReadings{std::nullopt, std::nullopt, std::nullopt, DiskSpace{1, 2}});
    EXPECT_DOUBLE_EQ(stats.cpu(), 1.0 / 400);
    EXPECT_EQ(stats.memUsed(), 6e9);
    EXPECT_EQ(stats.diskTotal(), 2);
    // The two entries come from the samples at 1 and 1.05 s; a failed source adds none.
    EXPECT_EQ(stats.cpuHistory().size(), 2u);

    // Counters that went back (a reset or a wrapped 32-bit counter) skip that sample's rate,
    // and the next one counts from the new values.
    StatsReadings back = m.next(100, 100, 0, 0);
    back.network = NetBytes{10, 10};
    stats.sample(at(3), back);
    EXPECT_DOUBLE_EQ(stats.down(), 5000);
    EXPECT_EQ(stats.downHistory().size(), 2u);
    // The machine must continue from the same low counters as the altered reading. The next one
    // then holds 310 and 40 bytes, which gives 300 and 30 over one second.
    m.net = NetBytes{10, 10};
    stats.sample(at(4), m.next(0, 100, 300, 30));
    EXPECT_DOUBLE_EQ(stats.down(), 300);
    EXPECT_DOUBLE_EQ(stats.up(), 30);

    // When the last viewer leaves, the counters are forgotten but the numbers stay.
    stats.removeViewer();
    stats.addViewer();
    stats.sample(at(100), m.next(50, 50, 1, 1));
    // Had the old counters been kept, one byte over 96 seconds would have replaced the 300. This
    // sample is a new baseline and adds nothing to the history.
    EXPECT_DOUBLE_EQ(stats.down(), 300);
    EXPECT_EQ(stats.downHistory().size(), 3u);
}

TEST(StatsSampler, HistoriesKeepTheLastForty)
{
    StatsSampler stats;
    Machine m;
    // These are 42 samples: the first is the baseline and the others give 41 rates, i / 100 for
    // the load. The limit of 40 drops the rate for i = 1, so the oldest left is 0.02.
    for (int i = 0; i <= 41; ++i)
        stats.sample(at(i), m.next(i, 100 - i, 1000 * i, 0));
    ASSERT_EQ(stats.cpuHistory().size(), 40u);
    ASSERT_EQ(stats.downHistory().size(), 40u);
    EXPECT_DOUBLE_EQ(stats.cpuHistory().front(), 0.02) << "the oldest rate is gone";
    EXPECT_DOUBLE_EQ(stats.cpuHistory().back(), 0.41);
    EXPECT_DOUBLE_EQ(stats.downHistory().back(), 41000);
}

TEST(StatsText, Bytes)
{
    struct Case {
        double value;
        bool perSecond;
        bool disk;
        const char* text;
    };
    // Disk sizes divide by powers of 1000, the rest by powers of 1024: 8e9 becomes 7.45 GB. The
    // step from KB to MB still comes at 1,000,000, so 999,999 shows as 977 KB and one more byte as
    // 1 MB. Disks have no unit below GB, and negative or non-finite values count as 0.
    const Case cases[] = {
        {250e9, false, true, "250 GB"},
        {99.5e9, false, true, "99.5 GB"},
        {2e12, false, true, "2.00 TB"},
        {100.4e9, false, true, "100 GB"},
        {0, false, true, "0.0 GB"},
        {1500, true, false, "1 KB/s"},
        {0, true, false, "0 KB/s"},
        {999'999, false, false, "977 KB"},
        {1'000'000, false, false, "1 MB"},
        {1'500'000, true, false, "1.4 MB/s"},
        {8e9, false, false, "7.45 GB"},
        {16e9, false, false, "14.9 GB"},
        {2e12, false, false, "1.82 TB"},
        {-5, false, false, "0 KB"},
        {std::nan(""), false, false, "0 KB"},
        {std::numeric_limits<double>::infinity(), false, false, "0 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatsText::bytes(c.value, c.perSecond, c.disk), c.text) << c.value;
}

TEST(StatsPage, Tiles)
{
    StatsSampler stats(16e9);
    Machine m;
    stats.sample(at(0), m.next(0, 0, 0, 0));
    // 1700 busy ticks of 2000 give exactly the 0.85 at which the colour has not yet changed.
    stats.sample(at(1), m.next(1700, 300, 2048, 1024));
    const auto tiles = statsTiles(stats, 8);
    EXPECT_EQ(tiles[0].symbol, "cpu");
    EXPECT_EQ(tiles[0].title, "CPU");
    EXPECT_EQ(tiles[0].value, "85%");
    EXPECT_EQ(tiles[0].detail, "8 cores");
    EXPECT_EQ(tiles[0].colour, StatsColour::timer) << "0.85 is not above 0.85";
    EXPECT_EQ(tiles[0].history.size(), 1u);
    EXPECT_EQ(tiles[1].title, "Memory");
    // 6e9 / 16e9 is 0.375: the text rounds it up to 38%, while the meter keeps the exact share.
    EXPECT_EQ(tiles[1].value, "38%");
    EXPECT_EQ(tiles[1].detail, "5.59 GB of 14.9 GB");
    EXPECT_TRUE(tiles[1].isMeter);
    EXPECT_DOUBLE_EQ(tiles[1].meter, 0.375);
    EXPECT_EQ(tiles[2].symbol, "arrow.up.arrow.down");
    EXPECT_EQ(tiles[2].value, "↓ 2 KB/s");
    EXPECT_EQ(tiles[2].detail, "↑ 1 KB/s");
    EXPECT_EQ(tiles[2].colour, StatsColour::highlight);
    EXPECT_EQ(tiles[2].scale, 50000) << "small rates stay near the bottom";
    EXPECT_EQ(tiles[3].symbol, "internaldrive");
    EXPECT_EQ(tiles[3].value, "250 GB");
    EXPECT_EQ(tiles[3].detail, "available of 500 GB");
    EXPECT_DOUBLE_EQ(tiles[3].meter, 0.5);

    // Before any reading of the memory, its total may be unknown: 0 %, never a division by 0.
    const auto empty = statsTiles(StatsSampler(), 1);
    EXPECT_EQ(empty[1].value, "0%");
    EXPECT_EQ(empty[1].meter, 0);
    EXPECT_EQ(empty[3].meter, 0);
    EXPECT_EQ(empty[2].scale, 50000);
}

TEST(StatsPage, ColoursPercentsAndScales)
{
    const std::pair<double, StatsColour> colours[] = {
        {0.5, StatsColour::join}, {0.65, StatsColour::join}, {0.70, StatsColour::timer},
        {0.90, StatsColour::destructive}, {std::nan(""), StatsColour::join},
    };
    for (const auto& [share, colour] : colours)
        EXPECT_EQ(loadColour(share), colour) << share;

    // The share 1e300 is held to a fixed limit, as converting so large a double to an integer is
    // undefined behaviour.
    const std::pair<double, const char*> percents[] = {
        {0.375, "38%"}, {0.424, "42%"}, {0, "0%"}, {1, "100%"}, {std::nan(""), "0%"}, {1e300, "1000000000%"},
    };
    for (const auto& [share, text] : percents)
        EXPECT_EQ(StatsText::percent(share), text) << share;

    EXPECT_EQ(networkScale({}), 50000);
    EXPECT_EQ(networkScale({100, 10e6, 200}), 10e6) << "a burst scales the line";
}

TEST(StatsPage, SparklineAndMeter)
{
    std::deque<double> forty(40, 0.5);
    // Forty values have 39 gaps, so a width of 390 puts them 10 apart. y grows downwards: a value
    // of 0 lies at 18 and the top at 0.
    auto points = sparklinePoints(forty, 1.0, 390, 18);
    ASSERT_EQ(points.size(), 40u);
    EXPECT_DOUBLE_EQ(points.front().x, 0);
    EXPECT_DOUBLE_EQ(points.back().x, 390);
    EXPECT_DOUBLE_EQ(points.back().y, 9);

    // Ten values cover the right quarter; the newest is always at the right edge.
    points = sparklinePoints(std::deque<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 20}, 10, 390, 18);
    ASSERT_EQ(points.size(), 10u);
    // The spacing stays 10 for a short history, so nine gaps reach back from 390 to 300.
    EXPECT_DOUBLE_EQ(points.front().x, 300);
    EXPECT_DOUBLE_EQ(points.back().x, 390);
    EXPECT_DOUBLE_EQ(points.front().y, 18);
    EXPECT_DOUBLE_EQ(points.back().y, 0) << "values above the top stay at the top";

    EXPECT_TRUE(sparklinePoints({}, 1, 100, 18).empty());
    EXPECT_DOUBLE_EQ(sparklinePoints({0.5}, 0, 100, 18)[0].y, 0) << "a top of 0 counts as tiny";

    // 0.001 of 200 would be 0.2 wide and is raised to 6, the width that NaN gets too; a share
    // above 1 stops at the full width.
    EXPECT_DOUBLE_EQ(meterFill(0.001, 200), 6) << "a sliver always shows";
    EXPECT_DOUBLE_EQ(meterFill(0.5, 200), 100);
    EXPECT_DOUBLE_EQ(meterFill(3, 200), 200);
    EXPECT_DOUBLE_EQ(meterFill(std::nan(""), 200), 6);
}
