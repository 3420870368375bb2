/*
 * Keeps devices in a map by key and writes each change there before emitting its signal, so a
 * directly connected slot that queries the map sees the new state. A device enters through
 * connectDevice(), and later changes name it by key. Disconnecting only clears its connected flag:
 * devices() and device() still return it.
 */
#pragma once

#include "Platform/BluetoothDevices.h"

#include <QMap>

namespace Testing {

/// Bluetooth devices the test connects, disconnects and charges.
class FakeBluetoothDevices final : public Platform::BluetoothDevices {
public:
    void start() override { ++starts; }
    QList<Platform::BluetoothDevice> devices() const override { return m_devices.values(); }
    std::optional<Platform::BluetoothDevice> device(const QString& key) const override
    {
        const auto it = m_devices.constFind(key);
        return it == m_devices.cend() ? std::nullopt : std::optional<Platform::BluetoothDevice>(*it);
    }

    /// A device; `key` defaults to its address.
    static Platform::BluetoothDevice make(const QString& name, quint32 deviceClass = 0,
                                          std::optional<int> battery = std::nullopt,
                                          const QString& address = QStringLiteral("00:11:22:33:44:55"))
    {
        Platform::BluetoothDevice d;
        // Two devices made with the default address share a key, so connecting the second replaces
        // the first.
        d.key = address;
        d.address = address;
        d.name = name;
        d.alias = name.isEmpty() ? address : name;
        d.deviceClass = deviceClass;
        d.battery = battery;
        return d;
    }
    void connectDevice(Platform::BluetoothDevice device)
    {
        device.connected = true;
        m_devices[device.key] = device;
        emit deviceConnected(device);
    }
    void disconnectDevice(const QString& key)
    {
        auto it = m_devices.find(key);
        // An unknown key changes nothing and emits nothing.
        if (it == m_devices.end())
            return;
        it->connected = false;
        emit deviceDisconnected(*it);
    }
    void setBattery(const QString& key, std::optional<int> battery)
    {
        auto it = m_devices.find(key);
        if (it == m_devices.end())
            return;
        // Applies to a disconnected device too, since its entry remains; nullopt clears the level.
        it->battery = battery;
        emit batteryChanged(*it);
    }

    int starts = 0;

private:
    QMap<QString, Platform::BluetoothDevice> m_devices;
};

} // namespace Testing
