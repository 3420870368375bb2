#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace Platform {

/// One known Bluetooth device as the Bluetooth service describes it.
struct BluetoothDevice {
    /// A key that stays the same while the device is known (the service's object path).
    QString key;
    /// "AA:BB:CC:DD:EE:FF", empty when not reported.
    QString address;
    /// The name the device gives itself, empty when it gave none.
    QString name;
    /// The name the user gave it, else its own name or a text made from its address.
    QString alias;
    /// A freedesktop icon name for its kind ("audio-headset", "input-keyboard"), may be empty.
    QString icon;
    /// The class-of-device value; 0 when not reported.
    quint32 deviceClass = 0;
    bool connected = false;
    /// Its charge in percent, when it reports one.
    std::optional<int> battery;

    bool operator==(const BluetoothDevice&) const = default;
};

/// The Bluetooth devices of the machine and their connections. GUI thread only.
class BluetoothDevices : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Starts following. Devices already connected are reported as connections after the
    /// first read, as a fresh registration with the system would report them.
    virtual void start() = 0;
    virtual QList<BluetoothDevice> devices() const = 0;
    /// The device under `key`, absent when it is gone.
    virtual std::optional<BluetoothDevice> device(const QString& key) const = 0;

signals:
    void deviceConnected(const Platform::BluetoothDevice& device);
    void deviceDisconnected(const Platform::BluetoothDevice& device);
    /// A device's battery reading appeared or changed.
    void batteryChanged(const Platform::BluetoothDevice& device);
};

} // namespace Platform
