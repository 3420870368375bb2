/*
 * Builds the image URLs through which QML shows agent and host icons, and sees to it that the
 * engine has a provider to answer them. Without an AppIcons every URL is empty.
 */
#include "Features/Agents/AppIconSources.h"

#include "Features/Agents/AppIconProvider.h"
#include "Features/Agents/AppIcons.h"
#include "Platform/QmlInstances.h"

#include <QQmlEngine>
#include <QUrl>

namespace {
QString source(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return {};
    // One arg() call fills both places, so a percent sequence in the encoded identifier is not
    // taken for a place marker.
    return QStringLiteral("image://%1/%2")
        .arg(QLatin1String(AppIconProvider::kName), QString::fromUtf8(QUrl::toPercentEncoding(*bundleID)));
}
} // namespace

AppIconSources::AppIconSources(AppIcons* icons) : m_icons(icons)
{
}

AppIconSources* AppIconSources::create(QQmlEngine* engine, QJSEngine*)
{
    AppIcons* icons = Platform::QmlInstances::create<AppIcons>(engine);
    const QString name = QLatin1String(AppIconProvider::kName);
    // A provider already registered under this name is kept.
    if (engine && icons && !engine->imageProvider(name))
        engine->addImageProvider(name, new AppIconProvider(*icons));
    return new AppIconSources(icons);
}

QString AppIconSources::agent(const QString& name) const
{
    return m_icons ? source(m_icons->agentBundleID(name)) : QString();
}

QString AppIconSources::host(const QString& name) const
{
    return m_icons ? source(m_icons->hostBundleID(name.isEmpty() ? std::nullopt : std::optional<QString>(name)))
                   : QString();
}
