#include "Dev/FeatureDemos.h"

#include "Platform/Log.h"

void FeatureDemos::run(const QString& name, const std::optional<QString>& out)
{
    Log::info(QStringLiteral("FeatureDemos: the demos are not built yet (") + name
              + (out ? QStringLiteral(", ") + *out : QString()) + QLatin1Char(')'));
}
