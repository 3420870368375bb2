/*
 * Checks the processor, memory, network and disk figures of ProcStatsSource. The first test gives
 * it fixture folders with known contents; the second reads the running machine and can only check
 * that the figures are plausible. Every reading may come back empty without affecting the others.
 */
#include "Platform/StatsSource.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Platform::ProcStatsSource;

TEST(ProcStatsSource, ReadsTheProcFilesAndCountsNetworkHardware)
{
    const QString fixtures = QStringLiteral(QM_PROC_FIXTURES);
    QTemporaryDir net;
    // enp3s0 has a device behind it; wlp2s0 is treated as virtual here, lo never counts.
    QDir().mkpath(net.path() + "/enp3s0/device");
    QDir().mkpath(net.path() + "/wlp2s0");

    // The two folders stand for two moments, because the load is worked out from the difference
    // between two tick counts.
    ProcStatsSource first(fixtures + "/proc-1", net.path(), net.path());
    ProcStatsSource second(fixtures + "/proc-2", net.path(), net.path());
    const auto a = first.cpuTicks(), b = second.cpuTicks();
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(NotchCore::cpuLoad(*a, *b).value(), 0.25);
    // The fixture counts in units of 1024 bytes: 16318764 - 9630308 = 6688456, which makes
    // 6848978944 bytes.
    EXPECT_DOUBLE_EQ(first.memory()->used, (16318764.0 - 9630308.0) * 1024);
    EXPECT_EQ(first.networkBytes(), (NotchCore::NetBytes{1000000, 200000}));
    const auto disk = first.disk();
    ASSERT_TRUE(disk);
    // The disk figures come from the real file system under the temporary folder, so only their
    // bounds can be checked.
    EXPECT_GT(disk->total, 0);
    EXPECT_LE(disk->free, disk->total);

    // With no interface backed by a device, everything but loopback counts.
    ProcStatsSource container(fixtures + "/proc-1", net.path() + "/none", net.path());
    // The first folder given for the interfaces does not exist, so no device is found and the
    // virtual ones are counted too: 6000000 instead of 1000000.
    EXPECT_EQ(container.networkBytes(), (NotchCore::NetBytes{6000000, 1200000}));

    // Each source fails on its own.
    ProcStatsSource missing(net.path() + "/no-proc", net.path(), net.path() + "/no-such-folder");
    EXPECT_FALSE(missing.cpuTicks());
    EXPECT_FALSE(missing.memory());
    EXPECT_FALSE(missing.networkBytes());
    EXPECT_FALSE(missing.disk());
}

TEST(ProcStatsSource, TheRealMachine)
{
    ProcStatsSource machine;
    const auto ticks = machine.cpuTicks();
    ASSERT_TRUE(ticks);
    // Strictly greater, because a running machine has had some idle time since it started.
    EXPECT_GT(ticks->total, ticks->busy);
    ASSERT_TRUE(machine.memory());
    EXPECT_GT(machine.memory()->total, machine.memory()->used);
    EXPECT_TRUE(machine.networkBytes());
    EXPECT_TRUE(machine.disk());
}

} // namespace
