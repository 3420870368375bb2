#include "Features/Alerts/SystemAlerts.h"

#include "App/Log.h"

SystemAlerts& SystemAlerts::shared()
{
    static SystemAlerts instance;
    return instance;
}

void SystemAlerts::start()
{
    Log::info(QStringLiteral("SystemAlerts: system toasts are not built yet"));
}
