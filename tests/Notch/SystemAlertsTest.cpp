#include "Features/Alerts/SystemAlerts.h"

#include "FakeBluetoothDevices.h"
#include "FakeCapsLock.h"
#include "FakeClock.h"
#include "FakeNetworkPath.h"
#include "FakePowerSource.h"
#include "FakeScreens.h"
#include "FakeUnlockWatcher.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using Testing::FakeBluetoothDevices;
using Shown = QStringList;

// A machine of fakes under a fake clock; every toast is written down as "<seconds> <toast>",
// the seconds counted from the start.
struct Machine {
    Testing::FakeClock clock;
    Testing::FakePowerSource power;
    Testing::FakeUnlockWatcher unlock;
    Testing::FakeCapsLock caps;
    Testing::FakeNetworkPath network;
    Testing::FakeScreens screens;
    FakeBluetoothDevices bluetooth;
    Testing::TempPrefs temp;
    Prefs& prefs = temp.prefs;
    std::unique_ptr<SystemAlerts> alerts;
    Shown shown;

    explicit Machine(std::optional<Platform::BatteryState> battery = std::nullopt, bool capsOn = false)
    {
        caps.on = capsOn;
        screens.setScreens({display("Built-in")});
        alerts = std::make_unique<SystemAlerts>(SystemAlerts::Sources{power, unlock, caps, network, screens, bluetooth},
                                                clock, prefs);
        QObject::connect(alerts.get(), &SystemAlerts::toast, alerts.get(), [this](const NotchToast& toast) {
            shown << QString::number(clock.uptime(), 'g', 6) + " " + toast.description();
        });
        alerts->start();
        power.becomeReady(battery);
    }

    static Platform::ScreenInfo display(const QString& name)
    {
        Platform::ScreenInfo s = Testing::FakeScreens::plain(name, QRect(0, 0, 1920, 1080));
        s.displayName = name;
        return s;
    }
    // Moves the clock to `t` seconds after the start.
    void at(double t) { clock.advance(t - clock.uptime()); }
    void battery(double t, int percent, bool onBattery)
    {
        at(t);
        power.setBattery(percent, onBattery);
    }
};

Platform::BatteryState onBattery(int percent)
{
    return {percent, true, Platform::BatteryState::Charge::discharging};
}

Platform::BatteryState onPower(int percent)
{
    return {percent, false, Platform::BatteryState::Charge::charging};
}

TEST(SystemAlerts, StartsEverySourceOnce)
{
    Machine m;
    m.alerts->start();
    EXPECT_EQ(m.power.starts, 1);
    EXPECT_EQ(m.unlock.starts, 1);
    EXPECT_EQ(m.network.starts, 1);
    EXPECT_EQ(m.bluetooth.starts, 1);
    m.at(10);
    EXPECT_TRUE(m.shown.isEmpty()) << m.shown.join('\n').toStdString();
}

TEST(SystemAlerts, BatterySequences)
{
    {
        // Unplugged at 15 %: one toast per threshold reached, each once a discharge.
        Machine m(onPower(15));
        int t = 1;
        for (int percent : {15, 14, 13, 12, 11, 10, 6, 5, 3})
            m.battery(t++, percent, true);
        EXPECT_EQ(m.shown, (Shown{"1 battery(percent: 15)", "6 battery(percent: 10)", "8 battery(percent: 5)"}));
    }
    {
        // Started on battery at 8 %: nothing at start, 7 % nothing, 5 % a toast.
        Machine m(onBattery(8));
        m.battery(1, 7, true);
        m.battery(2, 5, true);
        EXPECT_EQ(m.shown, (Shown{"2 battery(percent: 5)"}));
    }
    {
        // From 25 % straight to 4 %: one toast.
        Machine m(onBattery(25));
        m.battery(1, 4, true);
        m.battery(2, 3, true);
        EXPECT_EQ(m.shown, (Shown{"1 battery(percent: 4)"}));
    }
    {
        // A machine without a battery shows nothing, whatever is read later.
        Machine m(std::nullopt);
        m.at(1);
        m.power.setBattery(std::nullopt);
        EXPECT_TRUE(m.shown.isEmpty());
    }
}

TEST(SystemAlerts, ChargingAndFullCharge)
{
    {
        // Plugged in after battery: charging, and every threshold armed again.
        Machine m(onBattery(30));
        m.battery(1, 18, true);
        m.battery(2, 18, false);
        m.battery(3, 19, false);
        m.battery(4, 17, true);
        EXPECT_EQ(m.shown, (Shown{"1 battery(percent: 18)", "2 charging(percent: 18)", "4 battery(percent: 17)"}));
    }
    {
        // 99 then 100 on power: full charge, no charging toast.
        Machine m(onPower(98));
        m.battery(1, 99, false);
        m.battery(2, 100, false);
        EXPECT_EQ(m.shown, (Shown{"2 fullyCharged"}));
    }
    {
        // Its switch off: the same check is an ordinary one on power.
        Machine m(onBattery(99));
        m.prefs.setAlertFullCharge(false);
        m.battery(1, 100, false);
        EXPECT_EQ(m.shown, (Shown{"1 charging(percent: 100)"}));
    }
}

TEST(SystemAlerts, CapsLockIsPolledEveryFifteenHundredths)
{
    Machine m(std::nullopt, true);
    // Pressed and released between two polls: nothing.
    m.at(0.2);
    m.caps.on = false;
    m.at(0.25);
    m.caps.on = true;
    m.at(0.5);
    EXPECT_TRUE(m.shown.isEmpty());
    m.caps.on = false;
    m.at(0.7);
    // Switched off: the record still follows, so switching on shows no stale change.
    m.prefs.setAlertCapsLock(false);
    m.caps.on = true;
    m.at(1.0);
    m.prefs.setAlertCapsLock(true);
    m.at(1.5);
    EXPECT_EQ(m.shown, (Shown{"0.6 capsLock(on: false)"}));
    EXPECT_GT(m.caps.reads, 8);
}

TEST(SystemAlerts, CapsLockThatSignalsIsReadOnceThenOnlyOnChanges)
{
    Machine m;
    m.caps.pushes = true;
    m.at(0.2);
    const int firstReads = m.caps.reads;
    // No polling from here on: a change unseen by a signal stays unseen.
    m.caps.on = true;
    m.at(5);
    EXPECT_EQ(m.caps.reads, firstReads);
    EXPECT_TRUE(m.shown.isEmpty());
    m.caps.press(true);
    m.at(8);
    m.caps.press(false);
    m.at(10);
    EXPECT_EQ(m.shown, (Shown{"5 capsLock(on: true)", "8 capsLock(on: false)"}));
}

TEST(SystemAlerts, UnlockAndLowPower)
{
    Machine m;
    m.at(1);
    m.unlock.unlock();
    m.at(2);
    m.power.setLowPowerMode(true);
    m.at(3);
    m.power.setLowPowerMode(false);
    m.prefs.setAlertUnlock(false);
    m.at(4);
    m.unlock.unlock();
    m.at(6);
    EXPECT_EQ(m.shown, (Shown{"1.35 unlocked", "2 lowPower(on: true)", "3 lowPower(on: false)"}));
}

TEST(SystemAlerts, NetworkIsDebounced)
{
    Machine m;
    // The first update only records.
    m.network.update(true, true);
    // Off and back on within 1.5 s: one toast, for the final state.
    m.at(1);
    m.network.update(false, false);
    m.at(1.5);
    m.network.update(true, true);
    // The Wi-Fi flag alone shows nothing.
    m.at(5);
    m.network.update(true, false);
    // Off for longer: one offline toast 1.5 s after the change.
    m.at(8);
    m.network.update(false, false);
    m.at(12);
    // Switched off by the time the wait ends: nothing.
    m.network.update(true, true);
    m.prefs.setAlertNetwork(false);
    m.at(15);
    EXPECT_EQ(m.shown, (Shown{"3 network(online: true, wifi: true)", "9.5 network(online: false, wifi: false)"}));
}

TEST(SystemAlerts, DisplaysComeAndGo)
{
    Machine m;
    m.at(1);
    m.screens.setScreens({Machine::display("Built-in"), Machine::display("DELL U2720Q")});
    m.at(3);
    // A change of resolution alone.
    Platform::ScreenInfo bigger = Machine::display("DELL U2720Q");
    bigger.frame = QRect(1920, 0, 2560, 1440);
    m.screens.setScreens({Machine::display("Built-in"), bigger});
    m.at(4);
    m.screens.setScreens({Machine::display("Built-in")});
    m.at(6);
    EXPECT_EQ(m.shown,
              (Shown{"1.8 display(name: \"DELL U2720Q\", connected: true)",
                     "4 display(name: \"DELL U2720Q\", connected: false)"}));
}

TEST(SystemAlerts, BluetoothConnectAndDisconnect)
{
    Machine m;
    // Connected at launch, within the quiet period: no toast, but its disconnection shows.
    auto keyboard = FakeBluetoothDevices::make("", 0x2540, std::nullopt, "AA:00:00:00:00:01");
    m.at(1);
    m.bluetooth.connectDevice(keyboard);

    // Headphones with their own charge, shown 1.2 s after connecting.
    auto buds = FakeBluetoothDevices::make("Beats Studio Buds", 0x240404, 80, "AA:00:00:00:00:02");
    m.at(5);
    m.bluetooth.connectDevice(buds);
    // Left and right: the battery reported after the connection is the one shown.
    auto speaker = FakeBluetoothDevices::make("JBL Flip 6", 0x240414, std::nullopt, "AA:00:00:00:00:03");
    m.at(8);
    m.bluetooth.connectDevice(speaker);
    m.at(8.5);
    m.bluetooth.setBattery(speaker.key, 120);
    m.at(10);
    m.bluetooth.disconnectDevice(keyboard.key);
    m.bluetooth.disconnectDevice(buds.key);
    // Connected and gone before its toast: only the disconnection.
    auto mouse = FakeBluetoothDevices::make("MX Master", 0x2580, 50, "AA:00:00:00:00:04");
    m.at(12);
    m.bluetooth.connectDevice(mouse);
    m.at(12.5);
    m.bluetooth.disconnectDevice(mouse.key);
    m.prefs.setAlertBluetooth(false);
    m.at(13);
    m.bluetooth.disconnectDevice(speaker.key);
    m.at(15);
    EXPECT_EQ(m.shown,
              (Shown{
                  "6.2 bluetooth(name: \"Beats Studio Buds\", symbol: \"earbuds\", connected: true, battery: 80)",
                  "9.2 bluetooth(name: \"JBL Flip 6\", symbol: \"hifispeaker.fill\", connected: true, battery: nil)",
                  "10 bluetooth(name: \"AA:00:00:00:00:01\", symbol: \"keyboard\", connected: false, battery: nil)",
                  "10 bluetooth(name: \"Beats Studio Buds\", symbol: \"earbuds\", connected: false, battery: nil)",
                  "12.5 bluetooth(name: \"MX Master\", symbol: \"computermouse\", connected: false, battery: nil)",
              }));
}

} // namespace
