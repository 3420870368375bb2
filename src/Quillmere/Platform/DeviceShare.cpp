/*
 * Turns each send outcome into a fixed word. The switch has no default, so compilers can warn when
 * a new outcome lacks one.
 */
#include "Platform/DeviceShare.h"

namespace Platform {

QString toString(DeviceShare::Outcome outcome)
{
    switch (outcome) {
    case DeviceShare::Outcome::Sent:
        return QStringLiteral("sent");
    case DeviceShare::Outcome::Unavailable:
        return QStringLiteral("unavailable");
    case DeviceShare::Outcome::NoTarget:
        return QStringLiteral("noTarget");
    case DeviceShare::Outcome::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace Platform
