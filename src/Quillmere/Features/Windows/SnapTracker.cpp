#include "Features/Windows/SnapTracker.h"

#include "App/Log.h"

SnapTracker& SnapTracker::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new SnapTracker;
    return *instance;
}

void SnapTracker::start()
{
    Log::info(QStringLiteral("SnapTracker: window snapping is not built yet"));
}
