#pragma once

#include "Platform/PowerSource.h"

#include <QDBusConnection>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

namespace Platform {

/// Power sources from UPower on the system bus (its display device and its OnBattery flag)
/// and low-power mode from the power-profiles daemon's "power-saver" profile, both followed
/// through PropertiesChanged. The bus is handed in so tests can serve stand-ins on another.
class UPowerSource final : public PowerSource {
    Q_OBJECT

public:
    explicit UPowerSource(const QDBusConnection& systemBus, QObject* parent = nullptr);

    void start() override;
    bool isReady() const override { return m_ready; }
    std::optional<BatteryState> battery() const override { return m_battery; }
    bool lowPowerMode() const override { return m_lowPower; }

    /// A UPower display device's properties as a reading; absent when it is no present battery.
    static std::optional<BatteryState> fromDevice(const QVariantMap& device, bool onBattery);

private slots:
    // D-Bus signals can only be connected by slot name in Qt 6.4.
    void onUPowerChanged(const QDBusMessage& message);
    void onProfilesChanged(const QDBusMessage& message);

private:
    void readUPower();
    void readProfiles(int which);
    void update();
    void setLowPower(bool on);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_started = false;
    bool m_ready = false;
    QVariantMap m_device;
    bool m_onBattery = false;
    std::optional<BatteryState> m_battery;
    bool m_lowPower = false;
    bool m_profilesRead = false;
    bool m_toldUPower = false;
    bool m_toldProfiles = false;
    int m_readGeneration = 0;
};

} // namespace Platform
