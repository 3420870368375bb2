#include "Features/Windows/SnapTracker.h"

#include "App/Log.h"

SnapTracker& SnapTracker::shared()
{
    static SnapTracker instance;
    return instance;
}

void SnapTracker::start()
{
    Log::info(QStringLiteral("SnapTracker: window snapping is not built yet"));
}
