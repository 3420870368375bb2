/*
 * Feeds the machine's events into m_rules and emits the toasts the rules hand back. A typical
 * handler stamps its event with now(), passes it on with freshly read preferences, then calls
 * deliver(). That takes what is due, emits it and arms m_wake for the next delayed toast, whose
 * timer runs deliver() again. start() gives the rules their starting state first and starts a
 * source after connecting to it, so nothing signalled during its start is lost.
 */
#include "Features/Alerts/SystemAlerts.h"

#include "Base/Prefs.h"
#include "Features/Alerts/AlertToasts.h"
#include "Platform/BluetoothDevices.h"
#include "Platform/CapsLock.h"
#include "Platform/NetworkPath.h"
#include "Platform/PowerSource.h"
#include "Platform/Screens.h"
#include "Platform/UnlockWatcher.h"

#include <algorithm>

namespace {

NotchCore::BluetoothDeviceInfo deviceInfo(const Platform::BluetoothDevice& device)
{
    NotchCore::BluetoothDeviceInfo info;
    info.key = device.key.toStdString();
    info.name = device.name.toStdString();
    info.alias = device.alias.toStdString();
    info.address = device.address.toStdString();
    info.icon = device.icon.toStdString();
    info.classOfDevice = device.deviceClass;
    info.battery = device.battery;
    return info;
}

} // namespace

SystemAlerts::SystemAlerts(Sources sources, Platform::Clock& clock, Prefs& prefs, QObject* parent)
    : QObject(parent), m_sources(sources), m_clock(clock), m_prefs(prefs), m_rules(sources.capsLock.isOn())
{
}

NotchCore::SteadyTime SystemAlerts::now() const
{
    return NotchCore::SteadyTime(m_clock.uptime());
}

// Built anew on each call rather than cached, so a changed preference counts from the next event
// or delivery on, without a restart.
NotchCore::AlertSwitches SystemAlerts::switches() const
{
    NotchCore::AlertSwitches on;
    on.unlock = m_prefs.alertUnlock();
    on.battery = m_prefs.alertBattery();
    on.charging = m_prefs.alertCharging();
    on.fullCharge = m_prefs.alertFullCharge();
    on.capsLock = m_prefs.alertCapsLock();
    on.lowPower = m_prefs.alertLowPower();
    on.network = m_prefs.alertNetwork();
    on.display = m_prefs.alertDisplay();
    on.bluetooth = m_prefs.alertBluetooth();
    return on;
}

// Empty when the power source has no battery state to give; the rules receive that emptiness as it
// is.
std::optional<NotchCore::BatteryReading> SystemAlerts::battery() const
{
    const auto state = m_sources.power.battery();
    if (!state)
        return std::nullopt;
    return NotchCore::BatteryReading{state->percent, state->onBattery};
}

std::vector<std::string> SystemAlerts::displayNames() const
{
    std::vector<std::string> names;
    // A screen that reports no model is known by its output's name.
    for (const Platform::ScreenInfo& screen : m_sources.screens.screens())
        names.push_back((screen.displayName.isEmpty() ? screen.name : screen.displayName).toStdString());
    return names;
}

void SystemAlerts::start()
{
    // A second run would connect the handlers again, and one change would then reach the rules
    // twice.
    if (m_rules.isStarted())
        return;
    Platform::PowerSource& power = m_sources.power;
    // Before the power source is ready its battery state is not yet a reading, so the rules start
    // with none and get the first one from the ready handler below.
    m_rules.start(now(), power.isReady() ? battery() : std::nullopt, displayNames());

    connect(&m_sources.unlock, &Platform::UnlockWatcher::unlocked, this, [this] {
        m_rules.unlocked(now(), switches());
        deliver();
    });
    m_sources.unlock.start();

    // The power source reads asynchronously: its first reading is the starting point too.
    connect(&power, &Platform::PowerSource::ready, this, [this] {
        // Unlike batteryChanged below, this passes no switches: the reading sets a starting point
        // and is not reported as a change.
        m_rules.batteryRead(now(), battery());
        deliver();
    });
    connect(&power, &Platform::PowerSource::batteryChanged, this, [this] {
        m_rules.batteryChanged(now(), battery(), switches());
        deliver();
    });
    connect(&power, &Platform::PowerSource::lowPowerModeChanged, this, [this](bool on) {
        m_rules.lowPowerChanged(now(), on, switches());
        deliver();
    });
    power.start();

    // Shared by the change signal and the poll. It captures nothing but this, so both connections
    // can hold their own copy.
    auto readCapsLock = [this] {
        m_rules.capsLockPolled(now(), m_sources.capsLock.isOn(), switches());
        deliver();
    };
    connect(&m_sources.capsLock, &Platform::CapsLock::changed, this, readCapsLock);
    // The handle is a member so that the callback can cancel its own timer. The first tick still
    // reads the key once before the poll may stop, which picks up a change since the constructor's
    // reading.
    m_capsPoll = m_clock.every(NotchCore::SystemAlertRules::kCapsLockPoll, this, [this, readCapsLock] {
        readCapsLock();
        // A source that signals its changes needs no polling: nothing wakes at rest.
        if (m_sources.capsLock.pushesChanges())
            m_capsPoll.cancel();
    });

    connect(&m_sources.network, &Platform::NetworkPath::changed, this, [this](bool online, bool wifi) {
        // No switches go in here; the preferences are applied when deliver() asks for the due
        // toasts.
        m_rules.networkChanged(now(), online, wifi);
        deliver();
    });
    m_sources.network.start();

    connect(&m_sources.screens, &Platform::Screens::changed, this, [this] {
        m_rules.displaysChanged(now(), displayNames(), switches());
        deliver();
    });

    Platform::BluetoothDevices& bluetooth = m_sources.bluetooth;
    connect(&bluetooth, &Platform::BluetoothDevices::deviceConnected, this,
            [this](const Platform::BluetoothDevice& device) {
                m_rules.bluetoothConnected(now(), deviceInfo(device), switches());
                deliver();
            });
    connect(&bluetooth, &Platform::BluetoothDevices::deviceDisconnected, this,
            [this](const Platform::BluetoothDevice& device) {
                m_rules.bluetoothDisconnected(now(), deviceInfo(device), switches());
                deliver();
            });
    // Updates the device's record without calling deliver(), so a battery report flashes nothing
    // by itself.
    connect(&bluetooth, &Platform::BluetoothDevices::batteryChanged, this,
            [this](const Platform::BluetoothDevice& device) { m_rules.bluetoothUpdated(deviceInfo(device)); });
    bluetooth.start();
    // Arms the timer for anything the rules already hold, without waiting for a first event.
    deliver();
}

void SystemAlerts::deliver()
{
    // Cancelling first keeps at most one wake-up pending, however many events call in here.
    m_wake.cancel();
    // Taken once, so that the due check and the wait below are measured from the same instant.
    const NotchCore::SteadyTime at = now();
    for (const NotchCore::AlertToast& due : m_rules.takeDue(at, switches()))
        emit toast(toNotchToast(due));
    // With the next toast due at 12.5 and the time at 12.0 the wait is 0.5; one due at 11.9 would
    // give -0.1, which is raised to 0 and runs at once.
    if (const auto next = m_rules.nextDue())
        m_wake = m_clock.after(std::max(0.0, (*next - at).count()), this, [this] { deliver(); });
}
