#include "Features/Alerts/LevelHUD.h"

#include "App/Log.h"

LevelHUD& LevelHUD::shared()
{
    static LevelHUD instance;
    return instance;
}

void LevelHUD::start()
{
    Log::info(QStringLiteral("LevelHUD: the level display is not built yet"));
}
