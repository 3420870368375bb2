#pragma once

#include "Base/NotchToast.h"
#include "NotchCore/SystemAlertRules.h"
#include "Platform/Clock.h"

#include <QObject>

class Prefs;

namespace Platform {
class BluetoothDevices;
class CapsLock;
class NetworkPath;
class PowerSource;
class Screens;
class UnlockWatcher;
struct BluetoothDevice;
} // namespace Platform

/// Turns changes of the machine into toasts: unlocking, the battery's warning levels,
/// charging and full charge, Caps Lock, low-power mode, the network, displays coming and going
/// and Bluetooth devices connecting. Each kind has its own preference, read when a toast is
/// decided; the records follow the machine also while a kind is switched off. The toasts go
/// out through `toast`, which the Shell hands to the notch surface. GUI thread only.
class SystemAlerts final : public QObject {
    Q_OBJECT

public:
    /// The machine's sources; all outlive the object.
    struct Sources {
        Platform::PowerSource& power;
        Platform::UnlockWatcher& unlock;
        Platform::CapsLock& capsLock;
        Platform::NetworkPath& network;
        Platform::Screens& screens;
        Platform::BluetoothDevices& bluetooth;
    };

    /// Reads the Caps Lock state once, as the starting point of its poll.
    SystemAlerts(Sources sources, Platform::Clock& clock, Prefs& prefs, QObject* parent = nullptr);

    /// Starts every source and observer, once per process.
    void start();

signals:
    /// A toast to flash in the notch.
    void toast(const NotchToast& toast);

private:
    NotchCore::SteadyTime now() const;
    NotchCore::AlertSwitches switches() const;
    std::optional<NotchCore::BatteryReading> battery() const;
    std::vector<std::string> displayNames() const;
    /// Flashes what is due and waits for the next delayed toast.
    void deliver();

    Sources m_sources;
    Platform::Clock& m_clock;
    Prefs& m_prefs;
    NotchCore::SystemAlertRules m_rules;
    Platform::TimerHandle m_capsPoll;
    Platform::TimerHandle m_wake;
};
