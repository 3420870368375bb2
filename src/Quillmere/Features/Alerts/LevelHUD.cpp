#include "Features/Alerts/LevelHUD.h"

#include "App/Log.h"

LevelHUD& LevelHUD::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new LevelHUD;
    return *instance;
}

void LevelHUD::start()
{
    Log::info(QStringLiteral("LevelHUD: the level display is not built yet"));
}
