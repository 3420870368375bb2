/*
 * Keeps two switches in memory and announces their changes, along with those of autoInstall, which
 * is derived from both.
 */
#include "Platform/Updates.h"

#include "Platform/Log.h"

void Updates::start()
{
}

void Updates::checkForUpdates()
{
    Log::info(QStringLiteral("Updates: Quillmere is updated by the system's package manager"));
}

void Updates::setAutomaticallyChecks(bool on)
{
    if (m_automaticallyChecks == on)
        return;
    // Taken before the switch moves, to tell whether the derived value flips: turning checks on
    // while downloads are off leaves autoInstall false and emits no autoInstallChanged().
    const bool wasAuto = autoInstall();
    m_automaticallyChecks = on;
    emit automaticallyChecksChanged();
    if (wasAuto != autoInstall())
        emit autoInstallChanged();
}

void Updates::setAutomaticallyDownloads(bool on)
{
    if (m_automaticallyDownloads == on)
        return;
    const bool wasAuto = autoInstall();
    m_automaticallyDownloads = on;
    emit automaticallyDownloadsChanged();
    if (wasAuto != autoInstall())
        emit autoInstallChanged();
}

QString Updates::lastChecked() const
{
    return QStringLiteral("Not checked yet");
}
