#pragma once

#include "Platform/BluetoothDevices.h"

#include <QDBusConnection>
#include <QMap>
#include <QVariantMap>

class QDBusMessage;

namespace Platform {

/// Bluetooth devices from BlueZ on the system bus: its object manager lists them
/// (org.bluez.Device1 with org.bluez.Battery1 beside it) and PropertiesChanged,
/// InterfacesAdded and InterfacesRemoved keep them current. Only signals from the owner of
/// "org.bluez" are taken. The bus is handed in so tests can serve a stand-in on another.
class BlueZDevices final : public BluetoothDevices {
    Q_OBJECT

public:
    explicit BlueZDevices(const QDBusConnection& systemBus, QObject* parent = nullptr);

    void start() override;
    QList<BluetoothDevice> devices() const override { return m_devices.values(); }
    std::optional<BluetoothDevice> device(const QString& key) const override;

private slots:
    // D-Bus signals can only be connected by slot name in Qt 6.4.
    void onPropertiesChanged(const QDBusMessage& message);
    void onInterfacesAdded(const QDBusMessage& message);
    void onInterfacesRemoved(const QDBusMessage& message);

private:
    void readAll();
    void addInterfaces(const QString& path, const QMap<QString, QVariantMap>& interfaces);
    void applyDevice(const QString& path, const QVariantMap& properties);
    void applyBattery(const QString& path, const QVariantMap& properties);
    void forgetAll();

    QDBusConnection m_bus;
    bool m_started = false;
    bool m_told = false;
    int m_generation = 0;
    QMap<QString, BluetoothDevice> m_devices;
};

} // namespace Platform
