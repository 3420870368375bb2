/*
 * Turns the presses and switches of the settings tabs into calls on the updater, the notch
 * manager, the window service and the hook installer. The manager and the window service arrive
 * later through setters and may also go away, so they sit in guarded pointers that are tested
 * before each use. Hook work blocks the caller and reports by its returned text instead of an
 * exception.
 */
#include "Settings/SettingsActions.h"

#include "Base/NotchToast.h"
#include "Features/Agents/HookInstaller.h"
#include "Features/Windows/WindowService.h"
#include "Notch/NotchManager.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/Updates.h"
#include "Settings/SettingsText.h"

// An empty path is replaced here once, so runHooks() can pass m_hookScript on without a case of
// its own.
SettingsActions::SettingsActions(Updates& updates, const Platform::Clock& clock, QString hookScript, QObject* parent)
    : QObject(parent), m_updates(updates), m_clock(clock),
      m_hookScript(hookScript.isEmpty() ? HookInstaller::defaultScriptSource() : std::move(hookScript))
{
    // The switch is derived from both flags, so a change of either one has to make QML read it and
    // the caption again.
    connect(&m_updates, &Updates::automaticallyChecksChanged, this, &SettingsActions::updatesChanged);
    connect(&m_updates, &Updates::automaticallyDownloadsChanged, this, &SettingsActions::updatesChanged);
}

SettingsActions* SettingsActions::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<SettingsActions>(engine);
}

void SettingsActions::setNotchManager(NotchManager* manager)
{
    m_notches = manager;
}

void SettingsActions::setWindowService(WindowService* windows)
{
    m_windows = windows;
}

// Checking without downloading reads as off, just like both flags off.
bool SettingsActions::autoInstall() const
{
    return m_updates.automaticallyChecks() && m_updates.automaticallyDownloads();
}

void SettingsActions::setAutoInstall(bool on)
{
    if (on) {
        m_updates.setAutomaticallyChecks(true);
        m_updates.setAutomaticallyDownloads(true);
    } else {
        // Checking stays as it was; one flag turned off is enough to make autoInstall() false.
        m_updates.setAutomaticallyDownloads(false);
    }
}

QString SettingsActions::updatesCaption() const
{
    return SettingsText::updatesCaption(autoInstall(), m_updates.lastChecked());
}

void SettingsActions::checkForUpdates()
{
    m_updates.checkForUpdates();
}

// The name is looked up before the manager, but both failures give the same false and nothing is
// shown.
bool SettingsActions::flashSample(const QString& name)
{
    NotchToast toast;
    if (name == QLatin1String("unlock"))
        toast = NotchToast::unlocked();
    else if (name == QLatin1String("battery"))
        toast = NotchToast::battery(20);
    else if (name == QLatin1String("charging"))
        toast = NotchToast::charging(64);
    else if (name == QLatin1String("bluetooth"))
        toast = NotchToast::bluetooth(QStringLiteral("AirPods Pro"), QStringLiteral("airpodspro"), true, 82);
    else if (name == QLatin1String("capsLock"))
        toast = NotchToast::capsLock(true);
    else
        return false;
    if (!m_notches)
        return false;
    m_notches->flash(toast);
    return true;
}

void SettingsActions::recheckTrust()
{
    // Null before the launch has set the service and again once it is destroyed; the press then
    // does nothing.
    if (m_windows)
        m_windows->refreshTrust();
}

bool SettingsActions::hooksInstalled() const
{
    return HookInstaller::isInstalled();
}

QString SettingsActions::runHooks(const QString& operation)
{
    // An installer error becomes the returned text, so QML needs no error path. An unknown
    // operation touches nothing and returns an empty string, not "Done.".
    try {
        if (operation == QLatin1String("install"))
            HookInstaller(m_clock, m_hookScript).install();
        else if (operation == QLatin1String("remove"))
            HookInstaller::uninstall();
        else
            return {};
    } catch (const HookInstaller::Error& error) {
        Log::info(QStringLiteral("Settings: hooks %1 failed: %2").arg(operation, error.description()));
        return error.description();
    }
    return QStringLiteral("Done.");
}
