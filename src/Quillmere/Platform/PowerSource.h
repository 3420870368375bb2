#pragma once

#include <QObject>

#include <optional>

namespace Platform {

/// The internal battery as one reading.
struct BatteryState {
    enum class Charge { unknown, charging, discharging, empty, fullyCharged, pendingCharge, pendingDischarge };

    /// Charge, 0 to 100, rounded half away from zero.
    int percent = 0;
    /// Running on the battery rather than on line power.
    bool onBattery = false;
    Charge charge = Charge::unknown;

    bool operator==(const BatteryState&) const = default;
};

/// The machine's power sources and its low-power mode. Readings are kept by the backend, so
/// reading them costs nothing. GUI thread only.
class PowerSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Starts reading and following; `ready` follows once the first read is done.
    virtual void start() = 0;
    /// Whether the first read is done (also when it found no battery or no service).
    virtual bool isReady() const = 0;
    /// The internal battery; absent on a machine without one, or while it cannot be read.
    virtual std::optional<BatteryState> battery() const = 0;
    /// Whether the power-saving profile is active.
    virtual bool lowPowerMode() const = 0;

signals:
    /// The first read is done: its state is the starting point, not a change.
    void ready();
    /// The battery reading changed after the first read.
    void batteryChanged();
    /// Low-power mode switched on or off.
    void lowPowerModeChanged(bool on);
};

} // namespace Platform
