#include "Dev/CutoutCheck.h"

#include "Platform/Log.h"

void CutoutCheck::run(const QUrl& dir)
{
    Log::info(QStringLiteral("CutoutCheck: the cut-out check is not built yet (") + Log::escaped(dir.toLocalFile())
              + QLatin1Char(')'));
}
