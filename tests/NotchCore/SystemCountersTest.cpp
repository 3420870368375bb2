/*
 * Checks the parsing of the /proc counter texts for CPU, memory and network, and the arithmetic
 * that turns two samples into a load or a rate. Fixture files are read as text and handed to the
 * parsers, whose results go on to cpuLoad and netRates as the earlier and the later sample, in
 * that order. An empty result means there is no usable value, so a counter that went back yields
 * nothing instead of a negative figure.
 */
#include "NotchCore/SystemCounters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>

using namespace NotchCore;

namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QM_PROC_FIXTURES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    // Opening a missing file sets failbit without eofbit, so both tests fail and the message names
    // the file. The caller still gets a text, an empty one.
    EXPECT_TRUE(in.good() || in.eof()) << name;
    return text.str();
}

NetBytes sum(const std::vector<InterfaceBytes>& list)
{
    NetBytes out;
    // Loopback traffic never leaves the machine, so it is kept out of both totals.
    for (const auto& i : list)
        if (i.name != "lo") {
            out.rx += i.rx;
            out.tx += i.tx;
        }
    return out;
}

} // namespace

TEST(SystemCounters, ProcStatLoadBetweenSamplesAndAfterAReset)
{
    const auto a = parseProcStat(fixture("proc-1/stat"));
    const auto b = parseProcStat(fixture("proc-2/stat"));
    const auto reset = parseProcStat(fixture("proc-wrap/stat"));
    ASSERT_TRUE(a && b && reset);
    // user + nice + system + irq + softirq + steal; idle + iowait on top for the total.
    EXPECT_EQ(*a, (CpuTicks{4705 + 150 + 1120 + 35, 4705 + 150 + 1120 + 35 + 16250 + 520}));
    // Load is the growth of busy divided by the growth of total. From {0, 0} to {400, 400}, as
    // further down, that is 400 / 400 = 1.0.
    EXPECT_DOUBLE_EQ(cpuLoad(*a, *b).value(), 0.25);
    EXPECT_FALSE(cpuLoad(*b, *reset)) << "a counter that went back gives no load";
    EXPECT_FALSE(cpuLoad(*b, *b)) << "no time passed";
    // The next sample counts again from the reset value.
    EXPECT_TRUE(cpuLoad(*reset, CpuTicks{reset->busy + 10, reset->total + 10}));
    EXPECT_DOUBLE_EQ(*cpuLoad(CpuTicks{0, 0}, CpuTicks{400, 400}), 1.0);
    // 32-bit counters that wrapped past 2^32 also went back.
    EXPECT_FALSE(cpuLoad(CpuTicks{4294967000u, 4294967200u}, CpuTicks{100, 500}));
}

TEST(SystemCounters, ProcStatMalformed)
{
    for (const char* text : {"", "cpu0 1 2 3 4\n", "cpu  1 2 3\n", "cpu  a b c d\n", "intr 1 2 3 4 5\n"})
        EXPECT_FALSE(parseProcStat(text)) << text;
    // Old kernels print only the four classic counters, and the last line may lack its end.
    EXPECT_EQ(parseProcStat("cpu  10 0 10 80"), (CpuTicks{20, 100}));
}

TEST(SystemCounters, Meminfo)
{
    const auto modern = parseMeminfo(fixture("proc-1/meminfo"));
    ASSERT_TRUE(modern);
    EXPECT_DOUBLE_EQ(modern->total, 16318764.0 * 1024);
    EXPECT_DOUBLE_EQ(modern->used, (16318764.0 - 9630308.0) * 1024);
    // Without MemAvailable, free + buffers + cached counts as available.
    const auto old = parseMeminfo(fixture("proc-2/meminfo"));
    ASSERT_TRUE(old);
    EXPECT_DOUBLE_EQ(old->used, (2048000.0 - 512000 - 128000 - 256000) * 1024);
    EXPECT_FALSE(parseMeminfo("MemFree: 12 kB\n"));
    // 20 kB available out of 10 kB would make -10 kB used, so the result is held at 0.
    EXPECT_DOUBLE_EQ(parseMeminfo("MemTotal: 10 kB\nMemAvailable: 20 kB")->used, 0.0);
}

TEST(SystemCounters, NetDevRatesAndWrap)
{
    const auto first = parseNetDev(fixture("proc-1/net/dev"));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].name, "enp3s0");
    EXPECT_EQ(first[1].rx, 1000000u);
    EXPECT_EQ(first[1].tx, 200000u);

    const NetBytes a = sum(first), b = sum(parseNetDev(fixture("proc-2/net/dev")));
    const NetBytes wrapped = sum(parseNetDev(fixture("proc-wrap/net/dev")));
    const auto rates = netRates(a, b, 2.0);
    ASSERT_TRUE(rates);
    // 1500000 bytes received in 2 s make 750000 bytes per second.
    EXPECT_DOUBLE_EQ(rates->down, 1500000.0 / 2);
    EXPECT_DOUBLE_EQ(rates->up, 200000.0 / 2);
    EXPECT_FALSE(netRates(b, wrapped, 1.0)) << "a receive counter that wrapped skips the sample";
    // Samples 0.05 s apart are measured over 0.2 s.
    EXPECT_DOUBLE_EQ(netRates({0, 0}, {1000, 0}, 0.05)->down, 5000.0);

    EXPECT_TRUE(parseNetDev("").empty());
    // A row with too few columns and a heading line are both skipped.
    EXPECT_TRUE(parseNetDev("eth0: 1 2 3\nInter-|   Receive\n").empty());
}
