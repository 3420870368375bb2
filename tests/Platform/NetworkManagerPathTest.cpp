#include "Platform/NetworkManagerPath.h"

#include "BusStandIn.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::NetworkManagerPath;
using Platform::NetworkState;
using Testing::BusStandIn;

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");

TEST(NetworkManagerPath, FollowsNetworkManagersStateAndPrimaryConnection)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    BusStandIn nm(QStringLiteral("standin-networkmanager"));
    // Set before the name is owned, so the service never appears without its properties.
    nm.setProperties(kPath, kService, {{"State", 70u}, {"PrimaryConnectionType", QStringLiteral("802-11-wireless")}});
    ASSERT_TRUE(nm.own(kService));

    NetworkManagerPath path(QDBusConnection::sessionBus());
    QSignalSpy changed(&path, &Platform::NetworkPath::changed);
    path.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 5000));
    EXPECT_EQ(path.current(), (NetworkState{true, true}));

    struct Step {
        const char* name;
        QVariantMap properties;
        NetworkState state;
    };
    // Steps build on each other: the second sends State alone and keeps the empty connection type.
    // It also leaves both flags false and must still announce.
    const Step steps[] = {
        {"connecting", {{"State", 40u}, {"PrimaryConnectionType", QString()}}, {false, false}},
        {"a link without a route out", {{"State", 50u}}, {false, false}},
        {"a captive portal on a wire",
         {{"State", 60u}, {"PrimaryConnectionType", QStringLiteral("802-3-ethernet")}},
         {true, false}},
        {"the internet over Wi-Fi",
         {{"State", 70u}, {"PrimaryConnectionType", QStringLiteral("802-11-wireless")}},
         {true, true}},
        {"asleep", {{"State", 10u}, {"PrimaryConnectionType", QString()}}, {false, false}},
    };
    for (const Step& step : steps) {
        const qsizetype before = changed.size();
        nm.changeProperties(kPath, kService, step.properties);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() > before; }, 5000)) << step.name;
        EXPECT_EQ(path.current(), step.state) << step.name;
        EXPECT_EQ(changed.last(), (QVariantList{step.state.online, step.state.wifi})) << step.name;
    }

    // Properties that say nothing of the path announce nothing; an unknown state keeps the last.
    const qsizetype before = changed.size();
    nm.changeProperties(kPath, kService, {{"Metered", 4u}});
    nm.changeProperties(kPath, kService, {{"State", 0u}});
    // Lets messages already sent arrive first, so the unchanged count means they were ignored, not
    // that they were late.
    BusStandIn::barrier({&nm});
    EXPECT_EQ(changed.size(), before);
    EXPECT_EQ(path.current(), (NetworkState{false, false}));
}

} // namespace
