/*
 * Gives the outcome of opening a capture device as a fixed text.
 */
#include "Platform/CaptureDevices.h"

namespace Platform {

QString toString(DeviceAccess access)
{
    switch (access) {
    case DeviceAccess::Unknown:
        return QStringLiteral("unknown");
    case DeviceAccess::Granted:
        return QStringLiteral("granted");
    case DeviceAccess::Denied:
        return QStringLiteral("denied");
    case DeviceAccess::NoDevice:
        return QStringLiteral("noDevice");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

} // namespace Platform
