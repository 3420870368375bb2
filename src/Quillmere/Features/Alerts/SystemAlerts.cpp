#include "Features/Alerts/SystemAlerts.h"

#include "Platform/Log.h"

void SystemAlerts::start()
{
    Log::info(QStringLiteral("SystemAlerts: system toasts are not built yet"));
}
