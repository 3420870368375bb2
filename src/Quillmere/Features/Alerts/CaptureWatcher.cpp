#include "Features/Alerts/CaptureWatcher.h"

#include "App/Log.h"

CaptureWatcher& CaptureWatcher::shared()
{
    static CaptureWatcher instance;
    return instance;
}

void CaptureWatcher::start()
{
    Log::info(QStringLiteral("CaptureWatcher: the capture watcher is not built yet"));
}
