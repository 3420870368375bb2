#include "Features/Alerts/LevelHUD.h"

#include "Platform/Log.h"

void LevelHUD::start()
{
    Log::info(QStringLiteral("LevelHUD: the level display is not built yet"));
}
