#include "Features/Alerts/SystemAlerts.h"
#include "Platform/BlueZDevices.h"
#include "Platform/DBusUnlockWatcher.h"
#include "Platform/Log.h"
#include "Platform/UPowerSource.h"

#include "BusStandIn.h"
#include "FakeCapsLock.h"
#include "FakeClock.h"
#include "FakeNetworkPath.h"
#include "FakeScreens.h"
#include "LogCount.h"
#include "PrivateBus.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTest>

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

using Testing::BusStandIn;

const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDisplay = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kBlueZ = QStringLiteral("org.bluez");
const QString kDevice1 = QStringLiteral("org.bluez.Device1");
const QString kBattery1 = QStringLiteral("org.bluez.Battery1");
const QString kHeadset = QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01");

// The alerts over the real UPower, BlueZ and unlock backends on `bus` (in place of the system
// bus), the other sources faked, under a fake clock.
struct BusAlerts {
    explicit BusAlerts(const QDBusConnection& bus)
        : power(bus), bluetooth(bus), unlock(bus, bus, clock),
          alerts({power, unlock, caps, network, screens, bluetooth}, clock, temp.prefs)
    {
        // Connected before the start, so a toast sent while starting would be recorded too.
        QObject::connect(&alerts, &SystemAlerts::toast, &alerts,
                         [this](const NotchToast& toast) { shown << toast.description(); });
        alerts.start();
    }

    bool waitFor(const QString& toast) const
    {
        // Turns the event loop for up to ten real seconds and leaves the fake clock where it is. A
        // toast that came earlier counts as well, because the whole list is searched.
        return QTest::qWaitFor([&] { return shown.contains(toast); }, 10000);
    }

    // The clock, the fakes and the preferences come first because the backends and the alerts are
    // constructed with them. The alerts follow the sources, so they are also destroyed before
    // them.
    Testing::FakeClock clock;
    Testing::FakeCapsLock caps;
    Testing::FakeNetworkPath network;
    Testing::FakeScreens screens;
    Testing::TempPrefs temp;
    Platform::UPowerSource power;
    Platform::BlueZDevices bluetooth;
    Platform::DBusUnlockWatcher unlock;
    SystemAlerts alerts;
    QStringList shown;
};

TEST(SystemAlertsBus, StandInUPowerAndBlueZChangesBecomeToasts)
{
    Testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    // QtDBus has to know both map types before it can marshal the GetManagedObjects reply; the
    // inner one is part of the outer.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();

    BusStandIn upower(QStringLiteral("alerts-upower"), bus.address());
    // The properties are in place before the name is taken, so a client that sees the service
    // appear can read them at once.
    upower.setProperties(kUPowerPath, kUPower, {{"OnBattery", true}});
    upower.setProperties(kDisplay, kDevice, {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 42.0}, {"State", 2u}});
    ASSERT_TRUE(upower.own(kUPower));

    BusStandIn bluez(QStringLiteral("alerts-bluez"), bus.address());
    ManagedObjects objects;
    objects[QDBusObjectPath("/org/bluez/hci0")] = {{"org.bluez.Adapter1", {{"Powered", true}}}};
    // The headset starts disconnected, so that connecting it later is a change. Its charge is a
    // byte, the type BlueZ uses, while UPower's percentage is a double.
    objects[QDBusObjectPath(kHeadset)] = {{kDevice1,
                                           {{"Address", "AA:BB:CC:DD:EE:01"},
                                            {"Name", "WH-1000XM4"},
                                            {"Alias", "WH-1000XM4"},
                                            {"Icon", "audio-headset"},
                                            {"Class", 0x240404u},
                                            {"Connected", false}}},
                                          {kBattery1, {{"Percentage", QVariant::fromValue(uchar(64))}}}};
    bluez.onCall(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                 QStringLiteral("GetManagedObjects"),
                 [&objects](const QDBusMessage&) { return QVariantList{QVariant::fromValue(objects)}; });
    ASSERT_TRUE(bluez.own(kBlueZ));

    BusAlerts a(bus.connection());
    // The first readings must be in before anything changes; otherwise 19 % could be the starting
    // value instead of a fall from 42 %.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.power.isReady() && a.bluetooth.devices().size() == 1; }, 10000));

    // The battery falls to 19 %, then the adapter is plugged in.
    upower.changeProperties(kDisplay, kDevice, {{"Percentage", 19.0}});
    ASSERT_TRUE(a.waitFor("battery(percent: 19)")) << a.shown.join('\n').toStdString();
    upower.changeProperties(kUPowerPath, kUPower, {{"OnBattery", false}});
    ASSERT_TRUE(a.waitFor("charging(percent: 19)")) << a.shown.join('\n').toStdString();

    // After the quiet period the headset connects: its toast 1.2 s later, with its charge.
    a.clock.advance(4);
    bluez.changeProperties(kHeadset, kDevice1, {{"Connected", true}});
    // The signal has to arrive before the clock moves, or the 1.2 s would be spent before the
    // delay has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.bluetooth.device(kHeadset)->connected; }, 10000));
    a.clock.advance(1.2);
    const QString connected =
        QStringLiteral("bluetooth(name: \"WH-1000XM4\", symbol: \"headphones\", connected: true, battery: 64)");
    ASSERT_TRUE(a.waitFor(connected)) << a.shown.join('\n').toStdString();
    bluez.changeProperties(kHeadset, kDevice1, {{"Connected", false}});
    ASSERT_TRUE(a.waitFor(
        QStringLiteral("bluetooth(name: \"WH-1000XM4\", symbol: \"headphones\", connected: false, battery: nil)")));
    // Battery, charging, connected and disconnected make four; anything more would be a toast
    // nobody caused.
    EXPECT_EQ(a.shown.size(), 4) << a.shown.join('\n').toStdString();
}

TEST(SystemAlertsBus, MissingServicesAreLoggedOnceAndTheRestWorks)
{
    // One log serves both halves, and the messages are told apart by their wording.
    Log log{nullptr};
    const auto count = [&log](const char* part) { return Testing::logCount(log, QString::fromUtf8(part)); };
    {
        // No bus at all.
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/quillmere-alerts-bus"), QStringLiteral("alerts-no-bus"));
        BusAlerts a(none);
        // The first state is online and brings no toast; only the loss of the network a second
        // later does, as the single expected entry shows.
        a.network.update(true, true);
        a.clock.advance(1);
        a.network.update(false, false);
        a.clock.advance(2);
        EXPECT_EQ(a.shown, QStringList{"network(online: false, wifi: false)"});
        EXPECT_EQ(count("Cannot read the battery or Low Power Mode because there is no system bus"), 1);
        EXPECT_EQ(count("Cannot watch Bluetooth devices because there is no system bus"), 1);
        // Qt keeps connections in a list by name for the whole process, so this one is taken out
        // again.
        QDBusConnection::disconnectFromBus(QStringLiteral("alerts-no-bus"));
    }
    Testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    {
        // A bus without UPower or BlueZ.
        BusAlerts a(bus.connection());
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.power.isReady(); }, 10000));
        // The message comes only after an exchange on the bus, so it is waited for in real time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return count("because BlueZ is not running") == 1; }, 10000));
        // The bus has no part in this one: moving the clock by 0.2 s is enough for the new state
        // to be noticed.
        a.caps.on = true;
        a.clock.advance(0.2);
        EXPECT_EQ(a.shown, QStringList{"capsLock(on: true)"});
        EXPECT_EQ(count("Cannot read the battery because UPower is not running"), 1);
        // Counted again after the clock has moved, so a repeated message would show.
        EXPECT_EQ(count("because BlueZ is not running"), 1);
    }
}

} // namespace
