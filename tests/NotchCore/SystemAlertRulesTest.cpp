#include "NotchCore/SystemAlertRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace NotchCore;

namespace {

// Plays observations at their moments and records every toast with the moment it is due,
// as "12.5 network online". Delayed toasts come out when the played time passes them.
struct Play {
    SystemAlertRules rules;
    AlertSwitches on;
    std::vector<std::string> shown;

    explicit Play(bool capsOn = false) : rules(capsOn) { }

    void until(double t)
    {
        for (auto due = rules.nextDue(); due && due->count() <= t; due = rules.nextDue())
            for (const AlertToast& toast : rules.takeDue(*due, on))
                record(due->count(), toast);
    }
    // Runs `step` at `t`, then shows what is due at once.
    void at(double t, const std::function<void(SteadyTime)>& step)
    {
        until(t);
        step(SteadyTime(t));
        for (const AlertToast& toast : rules.takeDue(SteadyTime(t), on))
            record(t, toast);
    }
    void record(double t, const AlertToast& toast)
    {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%g ", t);
        shown.push_back(stamp + describe(toast));
    }

    void battery(double t, int percent, bool onBattery)
    {
        at(t, [&](SteadyTime now) { rules.batteryChanged(now, BatteryReading{percent, onBattery}, on); });
    }
    void network(double t, bool online, bool wifi = false)
    {
        at(t, [&](SteadyTime now) { rules.networkChanged(now, online, wifi); });
    }
    void displays(double t, std::vector<std::string> names)
    {
        at(t, [&](SteadyTime now) { rules.displaysChanged(now, names, on); });
    }
    void connected(double t, const BluetoothDeviceInfo& device)
    {
        at(t, [&](SteadyTime now) { rules.bluetoothConnected(now, device, on); });
    }
    void disconnected(double t, const BluetoothDeviceInfo& device)
    {
        at(t, [&](SteadyTime now) { rules.bluetoothDisconnected(now, device, on); });
    }
};

using Shown = std::vector<std::string>;

BluetoothDeviceInfo device(std::string key, std::string name, std::optional<int> battery = std::nullopt,
                           std::uint32_t cod = 0)
{
    BluetoothDeviceInfo d;
    d.key = std::move(key);
    d.name = name;
    d.alias = name;
    d.classOfDevice = cod;
    d.battery = battery;
    return d;
}

} // namespace

TEST(SystemAlertRules, BatteryWarnsOnceAThresholdADischarge)
{
    Play play;
    play.rules.start(SteadyTime(0), BatteryReading{15, false}, {});
    play.battery(1, 15, true);
    for (int p = 14; p >= 11; --p)
        play.battery(2, p, true);
    play.battery(3, 10, true);
    play.battery(4, 6, true);
    play.battery(5, 5, true);
    play.battery(6, 3, true);
    EXPECT_EQ(play.shown, (Shown{"1 battery 15", "3 battery 10", "5 battery 5"}));

    // Plugged in: one charging toast, and every threshold is armed again.
    play.shown.clear();
    play.battery(10, 4, false);
    play.battery(11, 5, false);
    play.battery(12, 18, true);
    EXPECT_EQ(play.shown, (Shown{"10 charging 4", "12 battery 18"}));
}

TEST(SystemAlertRules, BatteryStartAndFalls)
{
    {
        // Started on battery at 8 %: the 10 % threshold is taken silently.
        Play play;
        play.rules.start(SteadyTime(0), BatteryReading{8, true}, {});
        play.battery(1, 7, true);
        play.battery(2, 5, true);
        EXPECT_EQ(play.shown, (Shown{"2 battery 5"}));
    }
    {
        // The battery read only after the start: the same silent starting point.
        Play play;
        play.rules.start(SteadyTime(0), std::nullopt, {});
        play.at(0.5, [&](SteadyTime now) { play.rules.batteryRead(now, BatteryReading{8, true}); });
        play.battery(1, 7, true);
        play.battery(2, 5, true);
        EXPECT_EQ(play.shown, (Shown{"2 battery 5"}));
    }
    {
        // A fall past several thresholds between two checks: one toast, for the lowest.
        Play play;
        play.rules.start(SteadyTime(0), BatteryReading{25, true}, {});
        play.battery(1, 4, true);
        play.battery(2, 9, true);
        EXPECT_EQ(play.shown, (Shown{"1 battery 4"}));
    }
    {
        // No battery at all: nothing, ever.
        Play play;
        play.rules.start(SteadyTime(0), std::nullopt, {});
        play.at(1, [&](SteadyTime now) { play.rules.batteryChanged(now, std::nullopt, play.on); });
        EXPECT_TRUE(play.shown.empty());
    }
    {
        // The switch off: no toast, yet the record follows, so switching on shows no old news.
        Play play;
        play.rules.start(SteadyTime(0), BatteryReading{50, true}, {});
        play.on.battery = false;
        play.battery(1, 19, true);
        play.on.battery = true;
        play.battery(2, 18, true);
        play.battery(3, 9, true);
        EXPECT_EQ(play.shown, (Shown{"3 battery 9"}));
    }
}

TEST(SystemAlertRules, ChargingAndFullCharge)
{
    struct Case {
        const char* what;
        BatteryReading before;
        BatteryReading after;
        bool fullChargeOn;
        Shown shown;
    };
    const Case cases[] = {
        {"plugged in after battery", {60, true}, {60, false}, true, {"1 charging 60"}},
        {"already on power", {60, false}, {61, false}, true, {}},
        {"full after 99 on power", {99, false}, {100, false}, true, {"1 fullyCharged"}},
        {"full switch off", {99, false}, {100, false}, false, {}},
        {"full on plugging in: no charging toast", {99, true}, {100, false}, true, {"1 fullyCharged"}},
        {"full switch off: an ordinary check on power", {99, true}, {100, false}, false, {"1 charging 100"}},
        {"100 after 100", {100, false}, {100, false}, true, {}},
    };
    for (const Case& c : cases) {
        Play play;
        play.rules.start(SteadyTime(0), c.before, {});
        play.on.fullCharge = c.fullChargeOn;
        play.battery(1, c.after.percent, c.after.onBattery);
        EXPECT_EQ(play.shown, c.shown) << c.what;
    }

    // The check that announces the full charge leaves the thresholds as they were.
    Play play;
    play.rules.start(SteadyTime(0), BatteryReading{15, true}, {});
    play.battery(1, 100, false);
    play.battery(2, 15, true);
    EXPECT_EQ(play.shown, (Shown{"1 fullyCharged"}));
}

TEST(SystemAlertRules, CapsLockLowPowerAndUnlock)
{
    Play play(true);
    play.rules.start(SteadyTime(0), std::nullopt, {});
    const auto caps = [&](double t, bool on) {
        play.at(t, [&](SteadyTime now) { play.rules.capsLockPolled(now, on, play.on); });
    };
    caps(0.15, true);
    caps(0.30, false);
    caps(0.45, false);
    play.on.capsLock = false;
    caps(0.60, true);
    play.on.capsLock = true;
    caps(0.75, true);
    caps(0.90, false);

    play.at(2, [&](SteadyTime now) { play.rules.lowPowerChanged(now, true, play.on); });
    play.at(3, [&](SteadyTime now) { play.rules.lowPowerChanged(now, true, play.on); });
    play.at(4, [&](SteadyTime now) { play.rules.unlocked(now, play.on); });
    play.on.unlock = false;
    play.at(6, [&](SteadyTime now) { play.rules.unlocked(now, play.on); });
    play.until(10);
    EXPECT_EQ(play.shown,
              (Shown{"0.3 capsLock off", "0.9 capsLock off", "2 lowPower on", "3 lowPower on", "4.35 unlocked"}));
}

TEST(SystemAlertRules, NetworkDebounce)
{
    Play play;
    play.rules.start(SteadyTime(0), std::nullopt, {});
    play.network(0.5, true, true); // the first update only records
    play.network(10, false);
    play.network(10.5, true, true); // back within 1.5 s: one toast, for the last state
    play.network(11, true, false); // Wi-Fi alone changes nothing
    play.network(20, false);
    play.network(30, true);
    play.on.network = false; // read when the wait ends
    play.until(40);
    EXPECT_EQ(play.shown, (Shown{"12 network online wifi", "21.5 network offline"}));

    // Several changes within the wait: one toast, for the last.
    Play flap;
    flap.rules.start(SteadyTime(0), std::nullopt, {});
    flap.network(1, true);
    flap.network(2, false);
    flap.network(2.5, true);
    flap.network(3, false);
    flap.until(10);
    EXPECT_EQ(flap.shown, (Shown{"4.5 network offline"}));
}

TEST(SystemAlertRules, Displays)
{
    Play play;
    play.rules.start(SteadyTime(0), std::nullopt, {"Built-in Display"});
    play.displays(1, {"Built-in Display", "DELL U2720Q"});
    play.displays(5, {"DELL U2720Q", "Built-in Display"}); // rearranged: nothing
    play.displays(6, {"Built-in Display"});
    play.displays(8, {"Built-in Display", "DELL U2720Q", "LG"}); // two at once: the first only
    play.displays(10, {"Built-in Display", "DELL U2720Q", "LG", "DELL U2720Q"}); // a second of one name
    play.displays(12, {"LG", "Projector"}); // added and removed: the added one
    play.until(20);
    EXPECT_EQ(play.shown,
              (Shown{"1.8 display DELL U2720Q connected", "6 display DELL U2720Q disconnected",
                     "8.8 display DELL U2720Q connected", "10.8 display DELL U2720Q connected",
                     "12.8 display Projector connected"}));

    // Gone before its toast: only the disconnection shows.
    Play quick;
    quick.rules.start(SteadyTime(0), std::nullopt, {"A"});
    quick.displays(1, {"A", "B"});
    quick.displays(1.5, {"A"});
    quick.until(5);
    EXPECT_EQ(quick.shown, (Shown{"1.5 display B disconnected"}));

    // Switched off: nothing, but the list follows.
    Play off;
    off.rules.start(SteadyTime(0), std::nullopt, {"A"});
    off.on.display = false;
    off.displays(1, {"A", "B"});
    off.on.display = true;
    off.displays(2, {"A", "B"});
    off.until(5);
    EXPECT_TRUE(off.shown.empty());
}

TEST(SystemAlertRules, BluetoothConnectionsAndQuietPeriod)
{
    Play play;
    const auto buds = device("/dev/buds", "Galaxy Buds2", 80, 0x240404);
    const auto keyboard = device("/dev/kbd", "", std::nullopt, 0x000540);
    play.connected(0.5, buds); // before start: nothing, and not quiet-ended either
    play.rules.start(SteadyTime(1), std::nullopt, {});
    play.connected(2, keyboard); // already connected at launch: watched, no toast
    play.connected(4, buds); // exactly at the end of the quiet period: still quiet
    play.disconnected(10, keyboard);
    play.disconnected(11, device("/dev/never", "Never Seen"));
    play.connected(20, buds);
    EXPECT_EQ(play.shown, (Shown{"10 bluetooth Bluetooth device/keyboard disconnected"}));
    play.until(30);
    EXPECT_EQ(play.shown.back(), "21.2 bluetooth Galaxy Buds2/earbuds connected 80");

    // The charge reported after the connection shows; an impossible one does not.
    play.shown.clear();
    auto speaker = device("/dev/spk", "JBL Flip 6");
    play.connected(40, speaker);
    speaker.battery = 55;
    play.rules.bluetoothUpdated(speaker);
    play.connected(41, device("/dev/zero", "Zero", 0));
    play.connected(42, device("/dev/wild", "Wild", 120));
    play.until(50);
    EXPECT_EQ(play.shown,
              (Shown{"41.2 bluetooth JBL Flip 6/hifispeaker.fill connected 55",
                     "42.2 bluetooth Zero/wave.3.right connected", "43.2 bluetooth Wild/wave.3.right connected"}));

    // Gone within 1.2 s: the disconnection alone; a disconnection never has a charge.
    play.shown.clear();
    play.connected(60, buds);
    play.disconnected(60.5, buds);
    play.until(70);
    EXPECT_EQ(play.shown, (Shown{"60.5 bluetooth Galaxy Buds2/earbuds disconnected"}));

    // The switch is read at the connection; the device is watched regardless.
    play.shown.clear();
    play.on.bluetooth = false;
    play.connected(80, buds);
    play.on.bluetooth = true;
    play.until(90);
    play.disconnected(90, buds);
    EXPECT_EQ(play.shown, (Shown{"90 bluetooth Galaxy Buds2/earbuds disconnected"}));
}

TEST(BluetoothLook, Symbols)
{
    struct Case {
        const char* name;
        std::uint32_t cod;
        const char* symbol;
    };
    const Case cases[] = {
        {"AirPods Max", 0, "airpodsmax"},
        {"Jo's AirPods Pro", 0, "airpodspro"},
        {"AIRPODS", 0x240404, "airpods"},
        {"Beats Studio Buds", 0, "earbuds"},
        {"Jabra Elite 85h", 0, "earbuds"},
        {"Sony WF-1000XM4", 0, "earbuds"},
        {"Bose QC45", 0, "headphones"},
        {"Sennheiser MOMENTUM 4", 0, "headphones"},
        {"JBL Flip 6", 0, "hifispeaker.fill"},
        {"UE BOOM 3", 0, "hifispeaker.fill"},
        {"Beats Pill", 0, "beats.headphones"},
        {"", 0x000540, "keyboard"},
        {"Magic Trackpad", 0x000580, "rectangle.and.hand.point.up.left"},
        {"MX Master 3", 0x000580, "computermouse"},
        {"Pro Controller", 0x000508, "gamecontroller"},
        {"Pixel 7", 0x5a020c, "iphone"},
        {"Car Kit", 0x240404, "headphones"},
        {"Studio Monitors", 0x240418, "headphones"},
        {"Living Room", 0x240414, "hifispeaker.fill"},
        {"Stereo", 0x240428, "hifispeaker.fill"},
        {"Car Audio", 0x240420, "earbuds"},
        {"Laptop", 0x10010c, "wave.3.right"},
        {"", 0, "wave.3.right"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BluetoothLook::symbol(c.name, BluetoothClass::fromClassOfDevice(c.cod)), c.symbol) << c.name;
}

TEST(BluetoothLook, DevicesWithoutAClassAndNames)
{
    // Low Energy devices report an icon but no class.
    const std::pair<const char*, const char*> icons[] = {
        {"input-mouse", "computermouse"},   {"input-keyboard", "keyboard"}, {"audio-headset", "headphones"},
        {"audio-headphones", "headphones"}, {"audio-card", "earbuds"},      {"phone", "iphone"},
        {"input-gaming", "gamecontroller"}, {"", "wave.3.right"},           {"camera-video", "wave.3.right"},
    };
    for (const auto& [icon, symbol] : icons) {
        BluetoothDeviceInfo d;
        d.alias = "Thing";
        d.icon = icon;
        EXPECT_EQ(BluetoothLook::symbol(d), symbol) << icon;
    }
    // The class wins over the icon; the own name over the alias for the kind.
    BluetoothDeviceInfo renamed;
    renamed.name = "JBL Charge 5";
    renamed.alias = "Kitchen";
    renamed.icon = "input-mouse";
    EXPECT_EQ(BluetoothLook::symbol(renamed), "hifispeaker.fill");
    EXPECT_EQ(BluetoothLook::shownName(renamed), "Kitchen");
    renamed.name.clear();
    renamed.classOfDevice = 0x000540;
    EXPECT_EQ(BluetoothLook::symbol(renamed), "keyboard");

    BluetoothDeviceInfo bare;
    EXPECT_EQ(BluetoothLook::shownName(bare), "Bluetooth device");
    bare.address = "AA:BB:CC:DD:EE:FF";
    EXPECT_EQ(BluetoothLook::shownName(bare), "AA:BB:CC:DD:EE:FF");
    bare.name = "Own Name";
    EXPECT_EQ(BluetoothLook::shownName(bare), "Own Name");
}
