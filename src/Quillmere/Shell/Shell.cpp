#include "Shell/Shell.h"

#include "Dev/CutoutCheck.h"
#include "Dev/FeatureDemos.h"
#include "Dev/MarketingShots.h"
#include "Dev/Snapshotter.h"
#include "Features/Agents/AgentServer.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AppIcons.h"
#include "Features/Agents/HookInstaller.h"
#include "Features/Alerts/CaptureWatcher.h"
#include "Features/Alerts/LevelHUD.h"
#include "Features/Alerts/SystemAlerts.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Files/FileShelf.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Search/VoiceAsk.h"
#include "Features/Timers/QuillmereShortcuts.h"
#include "Features/Timers/TimerStore.h"
#include "Features/Windows/SnapTracker.h"
#include "Features/Windows/WindowService.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchSnapSurface.h"

#include <QDBusConnection>

Shell::Shell(const QStringList& arguments)
    : m_defaults(Platform::UserDefaults::standardPath(), m_clock), m_prefs(m_defaults, m_motion),
      m_reduceMotion(QDBusConnection::sessionBus()), m_frameLog(qEnvironmentVariable("QUILLMERE_FRAME_LOG")),
      m_appIcons(std::make_unique<AppIcons>(m_desktopEntries)), m_settings(m_controlCenter, m_qml),
      m_delegate(*this, m_prefs, m_windowManager, m_settings, m_updates, arguments)
{
    m_qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    provide(m_log);
    provide<Platform::Clock>(m_clock);
    provide(m_motion);
    provide(m_prefs);
    provide(m_reduceMotion);
    provide(*m_appIcons);
    provide(m_controlCenter);
}

Shell::~Shell() = default;

void Shell::createServices()
{
    m_music = std::make_unique<MusicController>(m_clock);
    m_timers = std::make_unique<TimerStore>(m_clock);
    m_calendar = std::make_unique<CalendarStore>(m_clock, m_desktopEntries, m_launcher);
    m_shelf = std::make_unique<FileShelf>(nullptr);
    m_agents = std::make_unique<AgentStore>(m_clock, m_sounds, m_prefs);
    m_windows = std::make_unique<WindowService>(m_windowManager, m_clock);
    m_audioLevels = std::make_unique<AudioLevels>(nullptr);
    provide(*m_music);
    provide(*m_timers);
    provide(*m_calendar);
    provide(*m_shelf);
    provide(*m_agents);
    provide(*m_windows);
    provide(*m_audioLevels);
}

void Shell::startNotchManager()
{
    // The surface hosts quick search, which starts later in the launch.
    m_quickSearch = std::make_unique<QuickSearch>();
    m_notchManager = std::make_unique<NotchManager>(
        NotchManager::Collaborators{m_clock, m_prefs, m_screens, m_eventMonitor, m_haptics, m_measurer, *m_quickSearch,
                                    *m_music, *m_timers, *m_calendar, *m_agents, &m_qml});
    NotchManager* notches = m_notchManager.get();
    QObject::connect(notches, &NotchManager::panelCreated, notches,
                     [this](QQuickWindow* panel) { m_frameLog.attach(panel); });
    QObject::connect(notches, &NotchManager::settingsRequested, notches, [this](const QString& tab) {
        if (const auto known = ControlCenterTabs::fromString(tab))
            m_delegate.showControlCenter(*known);
    });
    QObject::connect(m_quickSearch.get(), &QuickSearch::toggleRequested, notches, &NotchManager::toggleSearch);
    QObject::connect(m_agents.get(), &AgentStore::openPageRequested, notches,
                     [notches](NotchPage page) { notches->openActive(page, true); });
    m_notchManager->start();
}

void Shell::startSnapTracker()
{
    m_snapSurface = std::make_unique<NotchSnapSurface>(*m_notchManager);
    m_snapTracker = std::make_unique<SnapTracker>(
        SnapTracker::Collaborators{m_eventMonitor, *m_windows, *m_snapSurface, m_prefs, m_screens, m_clock, m_haptics});
    m_snapTracker->start();
}

void Shell::startQuickSearch()
{
    m_quickSearch->start();
}

void Shell::startAgentServer(int port)
{
    m_agentServer = std::make_unique<AgentServer>(m_agents.get(), m_clock);
    m_agentServer->start(port);
}

bool Shell::hooksInstalled()
{
    return HookInstaller::isInstalled();
}

void Shell::installHookScript()
{
    m_hookInstaller = std::make_unique<HookInstaller>(m_clock);
    m_hookInstaller->refreshScript();
}

void Shell::updateShortcutParameters()
{
    QuillmereShortcuts::updateAppShortcutParameters();
}

void Shell::startSystemAlerts()
{
    m_systemAlerts = std::make_unique<SystemAlerts>();
    m_systemAlerts->start();
}

void Shell::startAudioLevels()
{
    m_audioLevels->start();
}

void Shell::startLevelHUD()
{
    m_levelHUD = std::make_unique<LevelHUD>();
    m_levelHUD->start();
}

void Shell::startCaptureWatcher()
{
    m_captureWatcher = std::make_unique<CaptureWatcher>();
    m_captureWatcher->start();
}

void Shell::startUpdates()
{
    m_updates.start();
}

void Shell::openActiveNotch(NotchPage page)
{
    m_notchManager->openActive(page, true);
}

void Shell::showSearch()
{
    m_quickSearch->show();
}

void Shell::startVoice()
{
    if (!m_voice)
        m_voice = std::make_unique<VoiceAsk>();
    m_voice->start();
}

void Shell::handleTimerURL(const QUrl& url)
{
    m_timers->handle(url);
}

void Shell::runCutoutCheck(const QUrl& dir)
{
    CutoutCheck::run(dir);
}

void Shell::runMarketingShots(const QUrl& dir)
{
    MarketingShots::run(dir);
}

void Shell::runDemo(const QString& name, const std::optional<QString>& out)
{
    FeatureDemos::run(name, out);
}

void Shell::snapshotStates(const QUrl& dir)
{
    Snapshotter::states(dir);
}

void Shell::snapshotFilmstrip(const QUrl& dir, NotchPage page)
{
    Snapshotter::filmstrip(dir, page);
}

void Shell::snapshotRun(const QUrl& dir)
{
    Snapshotter::run(dir);
}
