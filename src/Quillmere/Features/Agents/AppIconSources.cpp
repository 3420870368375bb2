#include "Features/Agents/AppIconSources.h"

#include "Features/Agents/AppIconProvider.h"
#include "Features/Agents/AppIcons.h"

#include <QQmlEngine>
#include <QUrl>

namespace {
QString source(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return {};
    return QStringLiteral("image://%1/%2")
        .arg(QLatin1String(AppIconProvider::kName), QString::fromUtf8(QUrl::toPercentEncoding(*bundleID)));
}
} // namespace

AppIconSources* AppIconSources::create(QQmlEngine* engine, QJSEngine*)
{
    const QString name = QLatin1String(AppIconProvider::kName);
    if (engine && !engine->imageProvider(name))
        engine->addImageProvider(name, new AppIconProvider);
    return new AppIconSources;
}

QString AppIconSources::agent(const QString& name) const
{
    return source(AppIcons::agentBundleID(name));
}

QString AppIconSources::host(const QString& name) const
{
    return source(AppIcons::hostBundleID(name.isEmpty() ? std::nullopt : std::optional<QString>(name)));
}
