#include "Features/Windows/SnapTracker.h"

#include "Platform/Log.h"

void SnapTracker::start()
{
    Log::info(QStringLiteral("SnapTracker: window snapping is not built yet"));
}
