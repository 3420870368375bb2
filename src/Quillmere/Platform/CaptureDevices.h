#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Platform {

/// What opening a capture device (a camera or a microphone) found. Linux asks no permission
/// of its own: a device is usable when it opens.
enum class DeviceAccess {
    Unknown, ///< not tried yet
    Granted, ///< the device opened
    Denied, ///< the device is there but could not be opened (no right to it, busy, failing)
    NoDevice, ///< there is no such device
};

/// "unknown", "granted", "denied", "noDevice".
QString toString(DeviceAccess access);

/// One camera or microphone as the system lists it.
struct CaptureDevice {
    QByteArray id;
    QString name;
    bool isDefault = false;
    bool operator==(const CaptureDevice&) const = default;
};

} // namespace Platform
