/*
 * Checks how NetworkManagerPath behaves when NetworkManager cannot be reached, and how it finds a
 * default route in the kernel's tables. The first test runs the path on two connections without
 * the service and expects one log line, one change signal and a state that agrees with
 * hasDefaultRoute() on the machine's live tables. The second feeds hasDefaultRoute() handwritten
 * tables, so the parsing the first test relies on is checked whatever the machine's own network
 * is.
 */
#include "Platform/NetworkManagerPath.h"

#include "LogCount.h"
#include "Platform/Log.h"
#include "PrivateBus.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::NetworkManagerPath;

QByteArray readAll(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without NetworkManager (no system bus, or a bus it is not on) the path says so once and
// follows the kernel's routes: reachability as the routing tables have it, never Wi-Fi.
TEST(NetworkManagerPath, WithoutNetworkManagerSaysSoOnceAndFollowsTheRoutes)
{
    // A bus of the test's own: the session bus may have a stand-in of NetworkManager on it.
    const Testing::PrivateBus privateBus;
    const std::pair<const char*, QDBusConnection> buses[] = {
        {"no system bus", QDBusConnection(QStringLiteral("no-such-bus"))},
        {"a bus without NetworkManager", privateBus.connection()},
    };
    for (const auto& [name, bus] : buses) {
        SCOPED_TRACE(name);
        // string_view compares the text, not the two char pointers. Only this case needs the
        // private bus, so the other one still runs without it.
        if (!privateBus.isRunning() && name == std::string_view("a bus without NetworkManager"))
            continue;
        Log log{nullptr};
        const QString fallback = QStringLiteral("Network: NetworkManager is not running");
        const QString none = QStringLiteral("Cannot follow the network because");
        // Either line may be the one that is logged, so the sum of both is compared: whichever
        // comes, it must rise by exactly one.
        const int before = Testing::logCount(log, fallback) + Testing::logCount(log, none);
        NetworkManagerPath path(bus);
        QSignalSpy changed(&path, &Platform::NetworkPath::changed);
        path.start();
        // The second start() must add neither a log line nor a signal; the two counts below check
        // that.
        path.start();
        // The first state comes after start() returns.
        EXPECT_TRUE(changed.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 5000));
        EXPECT_EQ(Testing::logCount(log, fallback) + Testing::logCount(log, none), before + 1);
        ASSERT_TRUE(path.current());
        EXPECT_FALSE(path.current()->wifi);
        EXPECT_EQ(path.current()->online,
                  NetworkManagerPath::hasDefaultRoute(readAll("/proc/net/route"), readAll("/proc/net/ipv6_route")));
        EXPECT_EQ(changed.size(), 1);
    }
}

TEST(NetworkManagerPath, ADefaultRouteThatIsUpMeansOnline)
{
    const QByteArray heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The flags 0003 here and 0002 in the next row differ only in the lowest bit, which marks a
    // route as up. Destination and mask are zero in both.
    const QByteArray ipv4Default = heading + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const QByteArray ipv4Down = heading + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const QByteArray ipv4Subnet = heading + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    const QByteArray zero(32, '0');
    // The reject row below has the same zero destination and 00 prefix length, so those alone
    // cannot decide; the later columns must.
    const QByteArray ipv6Default = zero + " 00 " + zero
        + " 00 fe800000000000000000000000000001 00000400 00000001 "
          "00000000 00000003 wlan0\n";
    // The kernel's unreachable default on lo, present on most machines.
    const QByteArray ipv6Reject = zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n";
    const QByteArray ipv6Link =
        "fe800000000000000000000000000000 40 " + zero + " 00 " + zero + " 00000100 00000001 00000000 00000001 wlan0\n";
    struct Case {
        const char* name;
        QByteArray ipv4, ipv6;
        bool online;
    };
    const Case cases[] = {
        {"an IPv4 default route", ipv4Default, ipv6Reject, true},
        {"an IPv4 default route that is down", ipv4Down, ipv6Reject, false},
        {"only a local IPv4 subnet", ipv4Subnet, ipv6Link, false},
        {"an IPv6 default route", heading, ipv6Link + ipv6Default, true},
        {"only the reject route of lo", heading, ipv6Reject, false},
        {"no tables", {}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkManagerPath::hasDefaultRoute(c.ipv4, c.ipv6), c.online) << c.name;
}

} // namespace
