#include "Platform/BlueZDevices.h"

#include "BusStandIn.h"
#include "LogCount.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

using Platform::BluetoothDevice;
using Platform::BlueZDevices;
using Testing::BusStandIn;

const QString kBlueZ = QStringLiteral("org.bluez");
const QString kDevice1 = QStringLiteral("org.bluez.Device1");
const QString kBattery1 = QStringLiteral("org.bluez.Battery1");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
// The object path doubles as the key by which the tests look a device up.
const QString kHeadset = QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01");
const QString kKeyboard = QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_02");
const QString kMouse = QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_03");

// A BlueZ with an adapter, a connected headset that reports its battery, and a paired
// keyboard that is not connected.
struct FakeBlueZ {
    BusStandIn bus{QStringLiteral("standin-bluez")};
    ManagedObjects objects;

    FakeBlueZ()
    {
        // Both the inner and the outer map must be known to Qt D-Bus before a reply holding them
        // can be sent.
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        // The adapter has no Device1 interface, so three objects give a list of two devices.
        objects[QDBusObjectPath("/org/bluez/hci0")] = {{"org.bluez.Adapter1", {{"Powered", true}}}};
        // The percentage is wrapped as uchar because BlueZ sends it as a D-Bus byte; a plain int
        // would go out as another type.
        objects[QDBusObjectPath(kHeadset)] = {
            {kDevice1,
             {{"Address", "AA:BB:CC:DD:EE:01"}, {"Name", "WH-1000XM4"}, {"Alias", "My headphones"},
              {"Icon", "audio-headset"}, {"Class", 0x240404u}, {"Connected", true}}},
            {kBattery1, {{"Percentage", QVariant::fromValue(uchar(80))}}}};
        // There is no Name here, only an alias, so the device's name must come out empty and not
        // be filled from the alias.
        objects[QDBusObjectPath(kKeyboard)] = {
            {kDevice1,
             {{"Address", "AA:BB:CC:DD:EE:02"}, {"Alias", "AA-BB-CC-DD-EE-02"}, {"Icon", "input-keyboard"},
              {"Class", 0x002540u}, {"Connected", false}}}};
        // The map is read at the time of each call, so a later change to it shows in the next
        // reply. The handler holds this object's address, so a FakeBlueZ must not be copied or
        // moved.
        bus.onCall(QStringLiteral("/"), kObjectManager, QStringLiteral("GetManagedObjects"),
                   [this](const QDBusMessage&) { return QVariantList{QVariant::fromValue(objects)}; });
    }
};

TEST(BlueZDevices, ListsDevicesAndFollowsConnectionsAndBatteries)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    FakeBlueZ bluez;
    ASSERT_TRUE(bluez.bus.own(kBlueZ));

    BlueZDevices devices(QDBusConnection::sessionBus());
    // The spies are attached before start(), otherwise the connection reported for the headset
    // could be missed.
    QSignalSpy connected(&devices, &Platform::BluetoothDevices::deviceConnected);
    QSignalSpy disconnected(&devices, &Platform::BluetoothDevices::deviceDisconnected);
    QSignalSpy battery(&devices, &Platform::BluetoothDevices::batteryChanged);
    devices.start();

    // The device connected at start is reported as a connection, with its battery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.devices().size() == 2; }, 5000));
    // Two devices are listed but only one connection is reported, as the keyboard is not
    // connected.
    ASSERT_EQ(connected.size(), 1);
    auto headset = connected.first().first().value<BluetoothDevice>();
    EXPECT_EQ(headset.key, kHeadset);
    EXPECT_EQ(headset.name, "WH-1000XM4");
    EXPECT_EQ(headset.alias, "My headphones");
    EXPECT_EQ(headset.icon, "audio-headset");
    EXPECT_EQ(headset.deviceClass, 0x240404u);
    EXPECT_EQ(devices.device(kHeadset)->battery, 80);
    EXPECT_FALSE(devices.device(kKeyboard)->connected);
    EXPECT_TRUE(devices.device(kKeyboard)->name.isEmpty());

    // The keyboard connects; its battery appears a moment later as a new interface.
    bluez.bus.changeProperties(kKeyboard, kDevice1, {{"Connected", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 2; }, 5000));
    EXPECT_EQ(connected.last().first().value<BluetoothDevice>().key, kKeyboard);
    // No value, as distinct from 0, until the battery interface appears.
    EXPECT_FALSE(devices.device(kKeyboard)->battery);
    // The message names only Battery1 on a path that is already listed, so it has to add to that
    // device and not make a new one.
    bluez.bus.send(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"),
                   {QVariant::fromValue(QDBusObjectPath(kKeyboard)),
                    QVariant::fromValue(Interfaces{{kBattery1, {{"Percentage", QVariant::fromValue(uchar(45))}}}})});
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.device(kKeyboard)->battery == 45; }, 5000));

    bluez.bus.changeProperties(kHeadset, kBattery1, {{"Percentage", QVariant::fromValue(uchar(70))}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.device(kHeadset)->battery == 70; }, 5000));
    EXPECT_EQ(battery.last().first().value<BluetoothDevice>().key, kHeadset);

    bluez.bus.changeProperties(kHeadset, kDevice1, {{"Connected", false}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 1; }, 5000));
    // The signal carries the device's details, so a listener can still name what was lost.
    EXPECT_EQ(disconnected.first().first().value<BluetoothDevice>().alias, "My headphones");

    // A new device paired and connected at once; then removed while connected.
    bluez.bus.send(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"),
                   {QVariant::fromValue(QDBusObjectPath(kMouse)),
                    QVariant::fromValue(Interfaces{{kDevice1,
                                                    {{"Address", "AA:BB:CC:DD:EE:03"}, {"Name", "MX Master"},
                                                     {"Class", 0x002580u}, {"Connected", true}}}})});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 3; }, 5000));
    // Only Device1 is named as removed, and that is enough to drop the device. It was connected,
    // so the removal also counts as a disconnection.
    bluez.bus.send(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"),
                   {QVariant::fromValue(QDBusObjectPath(kMouse)), QStringList{kDevice1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 2; }, 5000));
    EXPECT_FALSE(devices.device(kMouse));

    // Only the owner of org.bluez is believed.
    BusStandIn rogue(QStringLiteral("standin-rogue"));
    rogue.changeProperties(kHeadset, kDevice1, {{"Connected", true}});
    // A real change sent after the rogue one gives the test something to wait for. The connection
    // count is then still 3, so the false claim had no effect.
    bluez.bus.changeProperties(kKeyboard, kDevice1, {{"Connected", false}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 3; }, 5000));
    EXPECT_EQ(connected.size(), 3);
    EXPECT_FALSE(devices.device(kHeadset)->connected);

    // BlueZ going away disconnects nothing that was not connected, and a restart is read again.
    bluez.bus.changeProperties(kHeadset, kDevice1, {{"Connected", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 4; }, 5000));
    // Only the headset is connected at this point: the keyboard was disconnected above and the
    // mouse is gone. Losing the service therefore adds exactly one disconnection, from 3 to 4.
    bluez.bus.release(kBlueZ);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 4; }, 5000));
    EXPECT_TRUE(devices.devices().isEmpty());
    // The name comes back with the same objects map, so the list fills again with the headset and
    // the keyboard.
    ASSERT_TRUE(bluez.bus.own(kBlueZ));
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.devices().size() == 2; }, 5000));
}

TEST(BlueZDevices, MissingServiceIsSaidOnce)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const int before = Testing::logCount("because BlueZ is not running");
    BlueZDevices devices(QDBusConnection::sessionBus());
    devices.start();
    devices.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Testing::logCount("because BlueZ is not running") > before; }, 5000));
    // The wait above ends at the first matching line, so the exact count is taken only after the
    // barrier, when a second line would have had its chance to appear.
    Testing::BusStandIn::barrier({});
    EXPECT_EQ(Testing::logCount("because BlueZ is not running"), before + 1);
    EXPECT_TRUE(devices.devices().isEmpty());

    const int noBus = Testing::logCount("Bluetooth devices because there is no system bus");
    // A connection name that was never opened gives a connection that is not connected. The line
    // is expected as soon as start() returns, with no wait.
    BlueZDevices none{QDBusConnection(QStringLiteral("no-such-connection"))};
    none.start();
    EXPECT_EQ(Testing::logCount("Bluetooth devices because there is no system bus"), noBus + 1);
}

} // namespace
