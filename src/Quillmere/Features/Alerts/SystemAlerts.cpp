#include "Features/Alerts/SystemAlerts.h"

#include "App/Log.h"

SystemAlerts& SystemAlerts::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new SystemAlerts;
    return *instance;
}

void SystemAlerts::start()
{
    Log::info(QStringLiteral("SystemAlerts: system toasts are not built yet"));
}
