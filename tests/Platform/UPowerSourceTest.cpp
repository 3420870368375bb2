/*
 * Runs a UPowerSource against BusStandIn objects that own the daemons' names on the session bus,
 * so the readings and change signals travel over a real bus. A test publishes properties, takes
 * the names, attaches its spies and then calls start(). After that it waits with qWaitFor, which
 * runs the event loop in which bus messages are delivered. The tests cover the first reading,
 * later changes, signals from a foreign sender, daemons that are absent or come late, and a
 * connection that is not there.
 */
#include "Platform/UPowerSource.h"

#include "BusStandIn.h"
#include "LogCount.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::BatteryState;
using Platform::UPowerSource;
using Testing::BusStandIn;

const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDisplay = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProfiles = QStringLiteral("net.hadess.PowerProfiles");
const QString kProfilesPath = QStringLiteral("/net/hadess/PowerProfiles");

// Looks at the environment and does not connect, so an address that is set but dead makes the
// tests fail instead of skip.
bool haveBus()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// A laptop at 57 % on battery, with the power-profiles daemon under its older name.
void serveLaptop(BusStandIn& upower, BusStandIn& profiles)
{
    // The properties go in before the name is owned. In the last test a source is already running,
    // and it may read as soon as the name appears.
    upower.setProperties(kUPowerPath, kUPower, {{"OnBattery", true}});
    upower.setProperties(kDisplay, kDevice,
                         {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 56.5}, {"State", 2u}});
    // A failed ASSERT returns from this helper alone, not from the test that called it.
    ASSERT_TRUE(upower.own(kUPower));
    profiles.setProperties(kProfilesPath, kProfiles, {{"ActiveProfile", QStringLiteral("balanced")}});
    ASSERT_TRUE(profiles.own(kProfiles));
}

TEST(UPowerSource, ReadsTheDisplayDeviceAndFollowsItsChanges)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus";
    BusStandIn upower(QStringLiteral("standin-upower")), profiles(QStringLiteral("standin-profiles"));
    serveLaptop(upower, profiles);

    UPowerSource source(QDBusConnection::sessionBus());
    // The spies are attached before start(), so that a signal sent during start() would be counted
    // too.
    QSignalSpy ready(&source, &Platform::PowerSource::ready);
    QSignalSpy changed(&source, &Platform::PowerSource::batteryChanged);
    QSignalSpy lowPower(&source, &Platform::PowerSource::lowPowerModeChanged);
    source.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.isReady(); }, 5000));
    EXPECT_EQ(ready.size(), 1);
    // 56.5 rounds half away from zero.
    EXPECT_EQ(source.battery(), (BatteryState{57, true, BatteryState::Charge::discharging}));

    // The first reading must not count as a change. If it did, the spy would already hold one
    // entry, the wait would end at once and the percentage would still be 57.
    upower.changeProperties(kDisplay, kDevice, {{"Percentage", 19.0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 5000));
    EXPECT_EQ(source.battery()->percent, 19);

    // Plugging in: the daemon's flag and the device's state change in two signals.
    upower.changeProperties(kUPowerPath, kUPower, {{"OnBattery", false}});
    upower.changeProperties(kDisplay, kDevice, {{"State", 1u}});
    // This waits for the reading and not for a signal count, so it does not matter how many
    // announcements the two signals lead to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.battery()->charge == BatteryState::Charge::charging; }, 5000));
    EXPECT_FALSE(source.battery()->onBattery);

    // A signal with nothing new for the reading announces nothing.
    const qsizetype before = changed.size();
    // 19.2 rounds to 19, the percentage already held, so the reading stays equal to the last one.
    upower.changeProperties(kDisplay, kDevice, {{"Percentage", 19.2}});
    // An absent signal cannot be waited for. The barrier gives the change its chance to arrive,
    // without which the unchanged count would prove nothing.
    BusStandIn::barrier({&upower});
    EXPECT_EQ(changed.size(), before);

    EXPECT_FALSE(source.lowPowerMode());
    profiles.changeProperties(kProfilesPath, kProfiles, {{"ActiveProfile", QStringLiteral("power-saver")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return lowPower.size() == 1; }, 5000));
    EXPECT_TRUE(lowPower.first().first().toBool());
    EXPECT_TRUE(source.lowPowerMode());
    // Of the three profiles used here power-saver alone reads as low power; balanced and
    // performance both read as off.
    profiles.changeProperties(kProfilesPath, kProfiles, {{"ActiveProfile", QStringLiteral("performance")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return lowPower.size() == 2; }, 5000));
    EXPECT_FALSE(lowPower.last().first().toBool());
}

TEST(UPowerSource, SignalsFromAnotherSenderAreIgnored)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus";
    BusStandIn upower(QStringLiteral("standin-upower")), profiles(QStringLiteral("standin-profiles"));
    serveLaptop(upower, profiles);
    BusStandIn rogue(QStringLiteral("standin-rogue"));

    UPowerSource source(QDBusConnection::sessionBus());
    QSignalSpy changed(&source, &Platform::PowerSource::batteryChanged);
    source.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.isReady(); }, 5000));
    // The false 3 % goes out first. If it were accepted, the wait would end with 3 in place of 40,
    // or find two changes where one is expected.
    rogue.changeProperties(kDisplay, kDevice, {{"Percentage", 3.0}});
    upower.changeProperties(kDisplay, kDevice, {{"Percentage", 40.0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 5000));
    EXPECT_EQ(source.battery()->percent, 40);
}

TEST(UPowerSource, DesktopWithoutBatteryAndMissingServices)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus";
    {
        // A desktop: the display device is no battery.
        BusStandIn upower(QStringLiteral("standin-upower"));
        upower.setProperties(kUPowerPath, kUPower, {{"OnBattery", false}});
        upower.setProperties(kDisplay, kDevice, {{"Type", 0u}, {"IsPresent", false}, {"Percentage", 0.0}});
        ASSERT_TRUE(upower.own(kUPower));
        UPowerSource source(QDBusConnection::sessionBus());
        source.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.isReady(); }, 5000));
        EXPECT_FALSE(source.battery());
    }

    // Neither daemon: each said once, and the source is ready with no battery.
    const int upowerLines = Testing::logCount("because UPower is not running");
    const int profileLines = Testing::logCount("because power-profiles-daemon is not running");
    UPowerSource source(QDBusConnection::sessionBus());
    QSignalSpy changed(&source, &Platform::PowerSource::batteryChanged);
    source.start();
    // The second start() must not log again: both counts may grow by exactly one.
    source.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.isReady(); }, 5000));
    EXPECT_FALSE(source.battery());
    // The line about the profiles daemon may come after the source is ready, so it has a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Testing::logCount("because power-profiles-daemon is not running") > profileLines; }, 5000));
    EXPECT_EQ(Testing::logCount("because UPower is not running"), upowerLines + 1);
    EXPECT_EQ(Testing::logCount("because power-profiles-daemon is not running"), profileLines + 1);

    // UPower starting later is read then.
    BusStandIn upower(QStringLiteral("standin-upower")), profiles(QStringLiteral("standin-profiles"));
    serveLaptop(upower, profiles);
    // Going from no battery to 57 % is a change, unlike a first reading that is there when the
    // source becomes ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 5000));
    EXPECT_EQ(source.battery()->percent, 57);

    // No system bus at all: one line, ready at once.
    const QString noBusLine = QStringLiteral("battery or Low Power Mode because there is no system bus");
    const int noBus = Testing::logCount(noBusLine);
    UPowerSource none{QDBusConnection(QStringLiteral("no-such-connection"))};
    none.start();
    // There is no wait here: with no bus to answer, start() itself has to make the source ready
    // before it returns.
    EXPECT_TRUE(none.isReady());
    EXPECT_FALSE(none.battery());
    EXPECT_EQ(Testing::logCount(noBusLine), noBus + 1);
}

} // namespace
