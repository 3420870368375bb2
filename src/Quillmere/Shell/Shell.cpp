/*
 * Owns the program's long-lived objects and connects them to each other. The constructor sets up
 * what needs no service, createServices builds the stores, startNotchManager puts search, voice
 * and the notch manager on top of them, and the later steps add alerts, levels, captures and
 * window snapping. Signals then carry toasts and page requests to the notch manager and settings
 * requests to the delegate. Most members are null until their step has run and are used without a
 * check, so createServices comes first and startNotchManager before whatever shows, flashes or
 * snapshots a notch.
 */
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
#include "Features/Mirror/MirrorModel.h"
#include "Features/Music/ArtworkSearch.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Music/LyricsStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Music/NowPlayingSources.h"
#include "Features/Search/AiAnswers.h"
#include "Features/Search/GeminiClient.h"
#include "Features/Search/Pronouncer.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Search/SearchPanel.h"
#include "Features/Search/VoiceAsk.h"
#include "Features/Search/WebAnswerProviders.h"
#include "Features/Stats/SystemStats.h"
#include "Features/Timers/QuillmereShortcuts.h"
#include "Features/Timers/TimerStore.h"
#include "Features/Windows/SnapTracker.h"
#include "Features/Windows/WindowService.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchSnapSurface.h"
#include "Platform/AtomicFile.h"
#include "Platform/CalendarSource.h"
#include "Platform/MprisPlayers.h"
#include "Platform/Paths.h"
#include "Platform/PocketSphinxRecognizer.h"
#include "Platform/PulseAudioStreams.h"
#include "Platform/PulseAudioTaps.h"
#include "Platform/PulseOutputVolume.h"
#include "Platform/QtCamera.h"
#include "Platform/QtMicrophone.h"
#include "Platform/QtRecordingPlayer.h"
#include "Platform/SpeechDispatcherOutput.h"
#include "Platform/SysfsBacklight.h"
#include "Platform/VoiceInput.h"
#include "Platform/X11WindowTitles.h"
#include "Settings/PlaygroundTab.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>

// Begins compiling the root view before a Shell exists; the result is handed to the constructor.
// Engine and component travel together because the component works on that engine and must not
// outlive it.
Shell::Views Shell::startViews()
{
    Views views{std::make_unique<QQmlEngine>(), nullptr};
    // Set before the component is made, since loading starts at once and resolves its imports
    // against the engine's paths.
    views.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    views.rootViewAhead = std::make_unique<QQmlComponent>(views.engine.get(), NotchController::rootViewUrl(),
                                                          QQmlComponent::Asynchronous);
    return views;
}

// Delivers just this one event type, to whichever objects have it queued. Other posted events wait
// for the event loop, so a launch step is not interrupted by unrelated work.
void Shell::serveViewLoader()
{
    // The loader thread posts its calls to the GUI thread as events of this type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

// No service exists yet when this body runs. The memory trim's predicate therefore tests
// m_notchManager before asking it, and counts a missing manager as nothing open. The delegate gets
// this Shell as its targets, so its launch sequence calls back into the methods below.
Shell::Shell(const QStringList& arguments, Views views)
    : m_defaults(Platform::UserDefaults::standardPath(), m_clock), m_prefs(m_defaults, m_motion),
      m_reduceMotion(QDBusConnection::sessionBus()), m_frameLog(qEnvironmentVariable("QUILLMERE_FRAME_LOG")),
      m_appIcons(std::make_unique<AppIcons>(m_desktopEntries)), m_engine(std::move(views.engine)),
      m_rootViewAhead(std::move(views.rootViewAhead)), m_settings(m_controlCenter, m_qml),
      m_memoryTrim(
          m_clock, [this] { return m_notchManager && m_notchManager->anyOpen(); },
          Platform::MemoryTrim::systemSteps(m_qml)),
      m_delegate(*this, m_prefs, m_windowManager, m_settings, m_updates, arguments)
{
    provide(m_log);
    provide<Platform::Clock>(m_clock);
    provide(m_motion);
    provide(m_prefs);
    provide(m_reduceMotion);
    provide(*m_appIcons);
    provide(m_controlCenter);
    provide(m_settingsActions);
    provide(m_playground);
    provide(m_feedback);
    // A command from the playground goes through the delegate's open() as a list of one, so it is
    // logged and run like a URL command that came from outside.
    QObject::connect(&m_playground, &PlaygroundActions::commandRequested, &m_playground,
                     [this](const QString& url) { m_delegate.open({url}); });
    QObject::connect(&m_playground, &PlaygroundActions::openRequested, &m_playground,
                     [](const QUrl& url) { QDesktopServices::openUrl(url); });
    // Calls snapshotRun directly, which dereferences the stores and the notch manager, so the
    // signal must not fire before both have been created.
    QObject::connect(&m_playground, &PlaygroundActions::snapshotRequested, &m_playground,
                     [this](const QUrl& dir) { snapshotRun(dir); });
}

// Defaulted here, where the includes make the owned types complete; a unique_ptr needs that to
// delete its object.
Shell::~Shell() = default;

// The order follows the constructor arguments: players, streams and window titles feed
// m_nowPlaying, that feeds m_music, and m_music feeds m_audioLevels. Moving a line above one it
// depends on would pass a null pointer or dereference one.
void Shell::createServices()
{
    // Temporaries of writes that a kill interrupted; none of ours is being written now.
    for (const QString& folder :
         {Platform::Paths::configDir(), Platform::Paths::dotDir(), Platform::Paths::dotDir() + QStringLiteral("/bin"),
          Platform::Paths::home() + QStringLiteral("/.claude")})
        Platform::AtomicFile::removeStaleTemporaries(folder);
    m_mediaPlayers = std::make_unique<Platform::MprisPlayers>(QDBusConnection::sessionBus(), m_clock);
    m_audioStreams = std::make_unique<Platform::PulseAudioStreams>(m_clock);
    m_windowTitles = std::make_unique<Platform::X11WindowTitles>();
    m_nowPlaying = std::make_unique<SystemNowPlayingSources>(*m_mediaPlayers, m_audioStreams.get(),
                                                             m_windowTitles.get(), QCoreApplication::applicationPid());
    m_settingsApp = std::make_unique<Platform::DesktopSettingsApp>(m_desktopEntries, m_launcher,
                                                                   Platform::DesktopEntries::currentDesktops());
    m_artworkSearch = std::make_unique<ArtworkSearch>(m_web, m_webServices);
    m_music = std::make_unique<MusicController>(m_clock,
                                                MusicController::Wires{m_nowPlaying.get(), m_mediaPlayers.get(),
                                                                       &m_desktopEntries, m_settingsApp.get(), &m_web,
                                                                       m_artworkSearch.get(), m_audioStreams.get()});
    // m_music is also the context object, so the connection ends with it and a late media key
    // cannot reach a destroyed controller.
    QObject::connect(&m_eventMonitor, &Platform::EventMonitor::mediaKeyPressed, m_music.get(),
                     [this] { m_music->mediaKeyPressed(); });
    m_lyrics = std::make_unique<LyricsStore>(m_web, m_webServices);
    m_timers = std::make_unique<TimerStore>(m_clock, &m_sounds, &m_notifier);
    m_calendarSource = Platform::makeCalendarSource(QDBusConnection::sessionBus(), m_defaults);
    m_calendar = std::make_unique<CalendarStore>(m_clock, m_desktopEntries, m_launcher, m_calendarSource.get());
    // When the calendar store asks for access, the user is led to the permissions tab of the
    // settings window.
    QObject::connect(m_calendar.get(), &CalendarStore::accessRequested, m_calendar.get(),
                     [this] { m_delegate.showControlCenter(ControlCenterTab::permissions); });
    m_shelf = std::make_unique<FileShelf>(m_defaults, FileShelf::Wires{&m_fileActions, &m_deviceShare});
    provide<Platform::FileThumbnails>(m_thumbnails);
    m_agents = std::make_unique<AgentStore>(m_clock, m_sounds, m_prefs);
    m_windows = std::make_unique<WindowService>(m_windowManager, m_clock, &m_prefs, &m_desktopEntries);
    m_audioTaps = std::make_unique<Platform::PulseAudioTaps>();
    // The last collaborator is a lookup from a source's id to its process. It reads the player and
    // stream members at each call, so both must live as long as m_audioLevels may ask.
    m_audioLevels = std::make_unique<AudioLevels>(
        AudioLevels::Collaborators{m_music.get(), m_prefs, *m_audioTaps, [this](const std::string& id) {
                                       return AudioLevels::processOf(m_mediaPlayers.get(), m_audioStreams.get(), id);
                                   }});
    m_stats = std::make_unique<SystemStats>(m_statsSource, m_clock);
    // The camera reads its time from the same clock that m_mirror receives below, so both work on
    // one time base.
    m_camera = std::make_unique<Platform::QtCamera>([this] { return m_clock.uptime(); });
    m_microphone = std::make_unique<Platform::QtMicrophone>();
    m_mirror = std::make_unique<MirrorModel>(*m_camera, *m_microphone, m_clock, m_settingsApp.get());
    // The stores are offered only after all of them have been built, because each call
    // dereferences its pointer.
    provide(*m_music);
    provide(*m_lyrics);
    provide(*m_timers);
    provide(*m_calendar);
    provide(*m_shelf);
    provide(*m_agents);
    provide(*m_windows);
    // m_settingsActions was provided in the constructor, before there was a window service, so it
    // receives the pointer afterwards; startNotchManager does the same for the notch manager.
    m_settingsActions.setWindowService(m_windows.get());
    provide(*m_audioLevels);
    provide(*m_stats);
    provide(*m_mirror);
}

// Builds upwards: secrets, key file, answers, quick search, pronouncer, voice, and last the notch
// manager, which takes references to quick search and to five stores. It needs createServices to
// have run, since m_music, m_timers, m_calendar and m_agents are dereferenced here.
void Shell::startNotchManager()
{
    // The surface hosts quick search, which starts later in the launch.
    m_secrets = std::make_unique<Platform::KeychainSecretStore>(QStringLiteral("org.quillmere.Quillmere"),
                                                                QDBusConnection::sessionBus());
    m_keys = std::make_unique<Platform::KeyFile>(*m_secrets, Platform::Paths::dotDir());
    m_gemini = std::make_unique<GeminiClient>(m_web, m_webServices);
    m_aiAnswers = std::make_unique<AiAnswers>(AiAnswers::Collaborators{m_clock, m_prefs, *m_keys, *m_gemini});
    auto answers = std::make_unique<WebAnswerProviders>(m_web, m_webServices, m_clock);
    // Quick search needs the answers, and the AI answers need quick search. The hook breaks that
    // circle: it reads m_quickSearch when a query runs, not now, while the member is still null.
    // No query may therefore run before quick search is made below.
    answers->setAiHook([this](const QString& query, QObject* context, std::function<void(bool)> done) {
        m_aiAnswers->run(query, *m_quickSearch, context, std::move(done));
    });
    // After this move the local `answers` is null; the code below must use m_answers.
    m_answers = std::move(answers);
    // The last collaborator makes the panel when quick search calls it. The Shell keeps ownership
    // and quick search gets a plain pointer; a second call would destroy the first panel and leave
    // earlier pointers to it dangling.
    m_quickSearch = std::make_unique<QuickSearch>(QuickSearch::Collaborators{
        m_clock, m_prefs, m_eventMonitor, m_web, m_webServices, *m_keys, *m_answers,
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        [this](QuickSearch& model) -> FloatingSearchPanel* {
            m_searchPanel = std::make_unique<SearchPanel>(m_qml, model, m_screens, &m_reduceMotion);
            return m_searchPanel.get();
        }});
    provide(*m_quickSearch);
    // Both services are handed over as functions, so the speech output and the recording player
    // are made on first use and not during the launch. Later calls return the same objects.
    m_pronouncer = std::make_unique<Pronouncer>(
        Pronouncer::Services{[this]() -> Platform::SpeechOutput& { return speechOutput(); },
                             [this]() -> Platform::RecordingPlayer& {
                                 if (!m_recordings)
                                     m_recordings = std::make_unique<Platform::QtRecordingPlayer>();
                                 return *m_recordings;
                             }});
    provide(*m_pronouncer);
    VoiceAsk::Actions voiceActions;
    // Reads the music state at each call, so a spoken command is judged by what is playing at that
    // moment and not by what played when voice was set up.
    voiceActions.playback = [this] {
        return NotchCore::VoiceCommands::Playback{m_music->isPlaying(), m_music->hasTrack(),
                                                  m_music->title().toStdString(), m_music->artist().toStdString()};
    };
    voiceActions.startTimer = [this](double seconds) { return m_timers->start(seconds); };
    // Acts on three kinds only. Any other kind passes through without effect, so a new transport
    // command needs its own branch here.
    voiceActions.transport = [this](NotchCore::VoiceCommands::Command::Kind kind) {
        using Kind = NotchCore::VoiceCommands::Command::Kind;
        if (kind == Kind::playPause)
            m_music->playPause();
        else if (kind == Kind::nextTrack)
            m_music->next();
        else if (kind == Kind::previousTrack)
            m_music->previous();
    };
    // The devices are made when VoiceAsk asks for them, so the launch opens no voice input. Each
    // call replaces the input and the recognizer, ending the previous ones, while the speech
    // output is the one the pronouncer uses. The returned Devices holds plain pointers; the Shell
    // stays the owner.
    m_voice = std::make_unique<VoiceAsk>(
        VoiceAsk::Collaborators{m_clock, m_prefs, *m_quickSearch, voiceActions, [this] {
                                    m_voiceInput = std::make_unique<Platform::QtVoiceInput>();
                                    m_recognizer = std::make_unique<Platform::PocketSphinxRecognizer>();
                                    return VoiceAsk::Devices{m_voiceInput.get(), m_recognizer.get(), &speechOutput()};
                                }});
    provide(*m_voice);
    m_notchManager = std::make_unique<NotchManager>(
        NotchManager::Collaborators{m_clock, m_prefs, m_screens, m_eventMonitor, m_haptics, m_measurer, *m_quickSearch,
                                    *m_music, *m_timers, *m_calendar, *m_agents, &m_qml});
    // The plain pointer is safe to capture below because `notches` is also the context of those
    // connections, so they end when the manager is destroyed.
    NotchManager* notches = m_notchManager.get();
    QObject::connect(notches, &NotchManager::panelCreated, notches,
                     [this](QQuickWindow* panel) { m_frameLog.attach(panel); });
    // The tab arrives as text. A name that fromString does not know gives an empty optional, and
    // the request is dropped without opening the window.
    QObject::connect(notches, &NotchManager::settingsRequested, notches, [this](const QString& tab) {
        if (const auto known = ControlCenterTabs::fromString(tab))
            m_delegate.showControlCenter(*known);
    });
    QObject::connect(notches, &NotchManager::filesDropped, m_shelf.get(), &FileShelf::add);
    QObject::connect(m_quickSearch.get(), &QuickSearch::toggleRequested, notches, &NotchManager::toggleSearch);
    // The agents, the timers and the voice all open their page the way openActiveNotch does:
    // `true` keeps the notch open.
    QObject::connect(m_agents.get(), &AgentStore::openPageRequested, notches,
                     [notches](NotchPage page) { notches->openActive(page, true); });
    m_settingsActions.setNotchManager(m_notchManager.get());
    QObject::connect(m_timers.get(), &TimerStore::openPageRequested, notches,
                     [notches](NotchPage page) { notches->openActive(page, true); });
    QObject::connect(m_voice.get(), &VoiceAsk::openPageRequested, notches,
                     [notches](NotchPage page) { notches->openActive(page, true); });
}

void Shell::showNotches()
{
    // The view's compile finishes here if the steps before did not cover it.
    m_notchManager->start();
    // Released only after start() has made the views, so the component compiled ahead is still
    // held while they need it. The memory trim begins last, when this loading is over.
    m_rootViewAhead.reset();
    m_memoryTrim.start();
}

Platform::SpeechOutput& Shell::speechOutput()
{
    // One speech output for the pronouncer and the spoken answers, made when first heard.
    if (!m_speech)
        m_speech = std::make_unique<Platform::SpeechDispatcherOutput>();
    return *m_speech;
}

// The tracker holds a reference to the surface and the surface one to the notch manager, so they
// are made in that order. Until this step m_snapTracker is null, which runDemo allows for.
void Shell::startSnapTracker()
{
    m_snapSurface = std::make_unique<NotchSnapSurface>(*m_notchManager);
    m_snapTracker = std::make_unique<SnapTracker>(
        SnapTracker::Collaborators{m_eventMonitor, *m_windows, *m_snapSurface, m_prefs, m_screens, m_clock, m_haptics});
    m_snapTracker->start();
}

// Quick search was built in startNotchManager, because voice and the notch manager hold references
// to it. Here it merely begins its work.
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

// Nothing is caught here: if refreshScript throws, the exception reaches the caller with
// m_hookInstaller already set.
void Shell::installHookScript()
{
    m_hookInstaller = std::make_unique<HookInstaller>(m_clock);
    m_hookInstaller->refreshScript();
}

void Shell::updateShortcutParameters()
{
    QuillmereShortcuts::updateAppShortcutParameters();
}

// Makes the sources first, since SystemAlerts takes references to them. Power, network and
// Bluetooth are read from the system bus, while the unlock watcher gets the session bus too.
void Shell::startSystemAlerts()
{
    const QDBusConnection systemBus = QDBusConnection::systemBus();
    m_power = std::make_unique<Platform::UPowerSource>(systemBus);
    m_unlock = std::make_unique<Platform::DBusUnlockWatcher>(QDBusConnection::sessionBus(), systemBus, m_clock);
    m_capsLock = std::make_unique<Platform::XkbCapsLock>();
    m_network = std::make_unique<Platform::NetworkManagerPath>(systemBus);
    m_bluetooth = std::make_unique<Platform::BlueZDevices>(systemBus);
    m_systemAlerts = std::make_unique<SystemAlerts>(
        SystemAlerts::Sources{*m_power, *m_unlock, *m_capsLock, *m_network, m_screens, *m_bluetooth}, m_clock, m_prefs);
    // Connected before start(), so a toast raised during the start already reaches the notches.
    // The manager must exist by now, as connect() refuses a null receiver.
    QObject::connect(m_systemAlerts.get(), &SystemAlerts::toast, m_notchManager.get(), &NotchManager::flash);
    m_systemAlerts->start();
}

void Shell::startAudioLevels()
{
    m_audioLevels->start();
}

// Follows the same order as the system alerts: sources, HUD, connections, start. Two signals leave
// it: a toast flashes in the notch, and reaching a limit makes the notch bump instead.
void Shell::startLevelHUD()
{
    m_outputVolume = std::make_unique<Platform::PulseOutputVolume>();
    m_backlight = std::make_unique<Platform::SysfsBacklight>();
    m_levelHUD = std::make_unique<LevelHUD>(LevelHUD::Sources{*m_outputVolume, m_backlight.get(), m_eventMonitor},
                                            m_clock, m_prefs);
    QObject::connect(m_levelHUD.get(), &LevelHUD::toast, m_notchManager.get(), &NotchManager::flash);
    QObject::connect(m_levelHUD.get(), &LevelHUD::limitReached, m_notchManager.get(), &NotchManager::bumpAtLimit);
    m_levelHUD->start();
}

void Shell::startCaptureWatcher()
{
    // gnome-screenshot's folder takes a gsettings process to read: watched once it is known.
    m_captures = std::make_unique<Platform::FolderCaptureSource>(Platform::captureFoldersAtOnce(), m_clock);
    Platform::FolderCaptureSource* captures = m_captures.get();
    // `captures` is passed as the first argument and also used by the callback, which may run
    // after the watcher has started. The source must therefore accept a new folder while it is
    // being watched.
    Platform::readGnomeScreenshotFolder(captures, [captures](const QString& folder) { captures->addFolder(folder); });
    m_captureWatcher = std::make_unique<CaptureWatcher>(*m_captures, m_clock, m_prefs);
    QObject::connect(m_captureWatcher.get(), &CaptureWatcher::toast, m_notchManager.get(), &NotchManager::flash);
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
    // Made with the notches; a listen command cannot come before them.
    if (m_voice)
        m_voice->start();
}

void Shell::handleTimerURL(const QUrl& url)
{
    m_timers->handle(url);
}

void Shell::runCutoutCheck(const QUrl& dir)
{
    CutoutCheck::run(dir, {m_qml, m_prefs, m_notchManager.get(), m_measurer});
}

void Shell::runMarketingShots(const QUrl& dir)
{
    MarketingShots::run(dir,
                        {m_qml, m_prefs, m_notchManager.get(), m_measurer, m_clock, m_web, m_webServices,
                         m_desktopEntries, m_launcher});
}

// The stores are dereferenced at once, so the services and the notch manager must exist. The snap
// tracker and the capture watcher come from later launch steps; their demos are wrapped in
// functions that look when called and do nothing if the part is absent. The revert function
// likewise builds its stores only when called.
void Shell::runDemo(const QString& name, const std::optional<QString>& out)
{
    FeatureDemos::run({m_clock, m_prefs, *m_music, *m_timers, *m_calendar, *m_shelf, *m_agents, *m_notchManager,
                       *m_quickSearch, [this] { PlaygroundTab::revertToNormal(playgroundStores()); },
                       [this] {
                           if (m_snapTracker)
                               m_snapTracker->demo();
                       },
                       [this] {
                           if (m_captureWatcher)
                               m_captureWatcher->demo();
                       },
                       &MarketingShots::demoFiles},
                      name, out);
}

// Built anew for each snapshot command and made of dereferenced members, so it may be called only
// after startNotchManager.
Snapshotter::Stage Shell::snapshotStage()
{
    return {m_clock, m_prefs, *m_notchManager, *m_music, *m_calendar, *m_timers, *m_quickSearch};
}

// Hands out pointers, not references, so it can be called at any point of the launch. Each pointer
// is read now: a Reach taken before startSnapTracker keeps a null tracker, and the caller must ask
// again to see the real one. Voice goes through startVoice, which checks for itself.
PlaygroundActions::Reach Shell::playgroundReach()
{
    return {m_music.get(),        m_timers.get(),          m_calendar.get(),    m_agents.get(),
            m_notchManager.get(), m_quickSearch.get(),     m_snapTracker.get(), m_captureWatcher.get(),
            m_agentServer.get(),  [this] { startVoice(); }};
}

// Unlike playgroundReach, this dereferences each store, so it needs createServices and
// startNotchManager to have run. runDemo uses it to put the program back to normal.
PlaygroundTab::Stores Shell::playgroundStores()
{
    return {*m_music, *m_agents, *m_calendar, *m_timers, *m_notchManager, m_prefs};
}

void Shell::snapshotStates(const QUrl& dir)
{
    Snapshotter::states(snapshotStage(), dir);
}

void Shell::snapshotFilmstrip(const QUrl& dir, NotchPage page)
{
    Snapshotter::filmstrip(snapshotStage(), dir, page);
}

void Shell::snapshotRun(const QUrl& dir)
{
    Snapshotter::run(snapshotStage(), dir);
}
