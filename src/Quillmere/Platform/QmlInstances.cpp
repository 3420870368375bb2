/*
 * Keeps the table of provided objects as a direct child of its QML engine, made on first use and
 * deleted with that engine.
 */
#include "Platform/QmlInstances.h"

#include "Platform/Log.h"

namespace Platform {

QmlInstances& QmlInstances::table(QQmlEngine& engine)
{
    if (auto* instances = engine.findChild<QmlInstances*>(QString(), Qt::FindDirectChildrenOnly))
        return *instances;
    return *new QmlInstances(&engine);
}

void QmlInstances::copy(const QQmlEngine& from, QQmlEngine& to)
{
    if (const auto* instances = from.findChild<QmlInstances*>(QString(), Qt::FindDirectChildrenOnly)) {
        QmlInstances& target = table(to);
        // Objects already deleted leave a null QPointer and are skipped, so they never overwrite a
        // live entry in the target.
        for (auto it = instances->m_objects.cbegin(); it != instances->m_objects.cend(); ++it)
            if (it.value())
                target.m_objects.insert(it.key(), it.value());
    }
}

void QmlInstances::reportMissing(const char* type)
{
    Log::info(QStringLiteral("Cannot give the views the %1 because their engine was made without one")
                  .arg(QLatin1String(type)));
}

} // namespace Platform
