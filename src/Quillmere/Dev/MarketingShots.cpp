#include "Dev/MarketingShots.h"

#include "Platform/Log.h"

void MarketingShots::run(const QUrl& dir)
{
    Log::info(QStringLiteral("MarketingShots: the marketing shots are not built yet (")
              + Log::escaped(dir.toLocalFile()) + QLatin1Char(')'));
}
