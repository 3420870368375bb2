#pragma once

#include "Platform/PowerSource.h"

namespace Testing {

/// Power sources the test sets; every setter announces the change as the backend would.
class FakePowerSource final : public Platform::PowerSource {
public:
    void start() override { ++starts; }
    bool isReady() const override { return m_ready; }
    std::optional<Platform::BatteryState> battery() const override { return m_battery; }
    bool lowPowerMode() const override { return m_lowPower; }

    /// Finishes the first read with `battery` (absent: a machine without one).
    void becomeReady(std::optional<Platform::BatteryState> battery, bool lowPower = false)
    {
        m_battery = battery;
        m_lowPower = lowPower;
        m_ready = true;
        emit ready();
    }
    /// A new reading after the first: percent and whether the machine runs on battery.
    void setBattery(std::optional<Platform::BatteryState> battery)
    {
        if (battery == m_battery)
            return;
        m_battery = battery;
        emit batteryChanged();
    }
    void setBattery(int percent, bool onBattery)
    {
        using Charge = Platform::BatteryState::Charge;
        setBattery(Platform::BatteryState{percent, onBattery, onBattery ? Charge::discharging : Charge::charging});
    }
    void setLowPowerMode(bool on)
    {
        if (on == m_lowPower)
            return;
        m_lowPower = on;
        emit lowPowerModeChanged(on);
    }

    int starts = 0;

private:
    bool m_ready = false;
    std::optional<Platform::BatteryState> m_battery;
    bool m_lowPower = false;
};

} // namespace Testing
