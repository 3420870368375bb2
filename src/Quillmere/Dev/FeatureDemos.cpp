#include "Dev/FeatureDemos.h"

#include "Platform/Log.h"

void FeatureDemos::run(const QString& name, const std::optional<QString>& out)
{
    Log::info(QStringLiteral("FeatureDemos: the demos are not built yet (") + Log::escaped(name)
              + (out ? QStringLiteral(", ") + Log::escaped(*out) : QString()) + QLatin1Char(')'));
}
