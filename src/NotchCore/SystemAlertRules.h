#pragma once

#include "NotchCore/AlertToast.h"
#include "NotchCore/BluetoothClass.h"
#include "NotchCore/SteadyTime.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NotchCore {

/// The alert preferences, read by the caller at the moment of each call.
struct AlertSwitches {
    bool unlock = true;
    bool battery = true;
    bool charging = true;
    bool fullCharge = true;
    bool capsLock = true;
    bool lowPower = true;
    bool network = true;
    bool display = true;
    bool bluetooth = true;
};

/// The internal battery: charge 0 to 100 and whether the machine runs on it.
struct BatteryReading {
    int percent = 0;
    bool onBattery = false;
};

/// A Bluetooth device as the system describes it.
struct BluetoothDeviceInfo {
    /// Stays the same while the device is known (the Bluetooth service's object path).
    std::string key;
    /// The name the device gives itself; empty when it gave none.
    std::string name;
    /// The name the user gave it, else its own name or a text made from its address.
    std::string alias;
    std::string address;
    /// A freedesktop icon name for its kind ("audio-headset"); may be empty.
    std::string icon;
    /// The class-of-device value; 0 when the device reports none.
    std::uint32_t classOfDevice = 0;
    /// Its charge as reported; only 1 to 100 counts.
    std::optional<int> battery;
};

namespace BluetoothLook {

/// What the toast calls a device: its alias, else its name, else its address, else
/// "Bluetooth device".
std::string shownName(const BluetoothDeviceInfo& device);

/// The symbol for a device named `name` (any letter case) of class `cls`: the name's words
/// first ("airpods pro", "buds", "qc", "jbl", ...), then the class; "wave.3.right" when
/// nothing fits.
std::string symbol(std::string_view name, BluetoothClass cls);

/// The symbol of a device, from its own name (else its alias) and its class. Devices that
/// report no class (most Bluetooth Low Energy ones) are classed by their icon name.
std::string symbol(const BluetoothDeviceInfo& device);

/// The class that an icon name stands for ("audio-headset" is a wearable headset,
/// "input-mouse" a pointing device); class 0 for icons of no kind the symbols know.
BluetoothClass classFromIcon(std::string_view icon);

/// A reported charge when it lies between 1 and 100; 0 and wild values count as none.
std::optional<int> validBattery(std::optional<int> percent);

} // namespace BluetoothLook

/// The decisions of the system alerts: from the machine's observations and their moments to
/// the toasts to show. Every observation goes in with its moment; the toasts come out of
/// takeDue(), the ones to show at once with the moment of the observation and the delayed ones
/// (unlock, added display, Bluetooth connection, the network debounce) when their time comes.
/// The owner asks nextDue() when to call takeDue() again. Its records follow every change
/// also while an alert is switched off, so switching it on never shows a stale change.
class SystemAlertRules {
public:
    static constexpr int kThresholds[] = {5, 10, 20};
    static constexpr double kUnlockDelay = 0.35;
    static constexpr double kCapsLockPoll = 0.15;
    static constexpr double kNetworkDebounce = 1.5;
    static constexpr double kDisplayAddedDelay = 0.8;
    static constexpr double kBluetoothQuiet = 3.0;
    static constexpr double kBluetoothDelay = 1.2;

    /// `capsOn`: the Caps Lock state when the watcher is made.
    explicit SystemAlertRules(bool capsOn = false) : m_capsOn(capsOn) { }

    /// Takes the starting state without any toast, once: the battery (absent on a machine
    /// without one) and the screens' names; Bluetooth connections are quiet until 3 s later.
    /// False (nothing changes) when it already ran.
    bool start(SteadyTime now, std::optional<BatteryReading> battery, std::vector<std::string> displays);
    bool isStarted() const { return m_started; }

    /// The battery's first reading, when it came only after start(): taken as the starting
    /// point, without any toast.
    void batteryRead(SteadyTime now, std::optional<BatteryReading> battery);
    /// The screen was unlocked: "unlocked" 0.35 s later.
    void unlocked(SteadyTime now, const AlertSwitches& on);
    /// A change of the power sources: the warning at 20, 10 and 5 % (each once a discharge),
    /// charging after running on battery, full charge above 99 %. Absent: no battery.
    void batteryChanged(SteadyTime now, std::optional<BatteryReading> battery, const AlertSwitches& on);
    /// One Caps Lock poll (every kCapsLockPoll): a toast when the state differs from the last seen.
    void capsLockPolled(SteadyTime now, bool capsOn, const AlertSwitches& on);
    /// Low-power mode switched: a toast every time.
    void lowPowerChanged(SteadyTime now, bool on, const AlertSwitches& switches);
    /// One network path update: the first only records; each change of `online` waits 1.5 s
    /// again, and then the last change shows (when the alert is on by then).
    void networkChanged(SteadyTime now, bool online, bool wifi);
    /// The screens changed: the first new name shows 0.8 s later, else the first name gone
    /// shows at once. Names are counted, so a second screen of the same name is new too.
    void displaysChanged(SteadyTime now, std::vector<std::string> names, const AlertSwitches& on);
    /// A device connected: watched for its disconnection; outside the quiet period its toast
    /// shows 1.2 s later, with the device's charge as known by then.
    void bluetoothConnected(SteadyTime now, const BluetoothDeviceInfo& device, const AlertSwitches& on);
    /// Newer facts of a device (its charge came after the connection): a pending connection
    /// toast of the same key shows them.
    void bluetoothUpdated(const BluetoothDeviceInfo& device);
    /// A watched device disconnected: a toast at once, and its connection toast, if still
    /// pending, is dropped. Devices never seen connecting give nothing.
    void bluetoothDisconnected(SteadyTime now, const BluetoothDeviceInfo& device, const AlertSwitches& on);

    /// Removes and returns the toasts due at `now`, earliest first (in the order they were
    /// decided when due together). The network toast reads its switch here.
    std::vector<AlertToast> takeDue(SteadyTime now, const AlertSwitches& on);
    /// When the next delayed toast is due; absent when none waits.
    std::optional<SteadyTime> nextDue() const;

private:
    struct NetworkCheck {
        bool online = false;
        bool wifi = false;
    };
    struct BluetoothShow {
        BluetoothDeviceInfo device;
    };
    struct Pending {
        SteadyTime due;
        std::uint64_t order = 0;
        std::variant<AlertToast, NetworkCheck, BluetoothShow> what;
    };

    void checkBattery(SteadyTime now, const BatteryReading& battery, bool announce, const AlertSwitches& on);
    void schedule(SteadyTime due, std::variant<AlertToast, NetworkCheck, BluetoothShow> what);

    bool m_started = false;
    int m_batteryWarnedAt = 101;
    std::optional<bool> m_wasOnBattery;
    std::optional<int> m_lastPercent;
    bool m_capsOn = false;
    std::optional<SteadyTime> m_quietUntil;
    std::set<std::string> m_watched;
    std::optional<bool> m_online;
    std::vector<std::string> m_displays;
    std::vector<Pending> m_pending;
    std::uint64_t m_nextOrder = 0;
};

} // namespace NotchCore
