#include "Features/Alerts/CaptureWatcher.h"

#include "App/Log.h"

CaptureWatcher& CaptureWatcher::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new CaptureWatcher;
    return *instance;
}

void CaptureWatcher::start()
{
    Log::info(QStringLiteral("CaptureWatcher: the capture watcher is not built yet"));
}
