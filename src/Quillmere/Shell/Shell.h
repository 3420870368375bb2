#pragma once

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Dev/FrameLog.h"
#include "Dev/Snapshotter.h"
#include "Features/Timers/IntentBridge.h"
#include "Platform/AudioStreams.h"
#include "Platform/BlueZDevices.h"
#include "Platform/CaptureFolders.h"
#include "Platform/Clock.h"
#include "Platform/CrashReports.h"
#include "Platform/DBusNotifier.h"
#include "Platform/DBusUnlockWatcher.h"
#include "Platform/DesktopEntries.h"
#include "Platform/DesktopFileActions.h"
#include "Platform/HapticsBackend.h"
#include "Platform/KdeConnectShare.h"
#include "Platform/KeyFile.h"
#include "Platform/KeychainSecretStore.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"
#include "Platform/MediaPlayers.h"
#include "Platform/MemoryTrim.h"
#include "Platform/NetworkManagerPath.h"
#include "Platform/QmlInstances.h"
#include "Platform/QtWebClient.h"
#include "Platform/ReduceMotion.h"
#include "Platform/Screens.h"
#include "Platform/SettingsApp.h"
#include "Platform/SoundPlayer.h"
#include "Platform/StatsSource.h"
#include "Platform/TextMeasurer.h"
#include "Platform/UPowerSource.h"
#include "Platform/Updates.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebServices.h"
#include "Platform/WindowManager.h"
#include "Platform/WindowTitles.h"
#include "Platform/X11EventMonitor.h"
#include "Platform/XdgFileThumbnails.h"
#include "Platform/XkbCapsLock.h"
#include "Settings/ControlCenterModel.h"
#include "Settings/FeedbackActions.h"
#include "Settings/PlaygroundActions.h"
#include "Settings/PlaygroundTab.h"
#include "Settings/SettingsActions.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/AppTargets.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

class AgentServer;
class AiAnswers;
class AnswerProviders;
class AgentStore;
class AppIcons;
class ArtworkSearch;
class AudioLevels;
class LyricsStore;
class CalendarStore;
namespace Platform {
class AudioTaps;
class Backlight;
class CalendarSource;
class Camera;
class Microphone;
class OutputVolume;
class RecordingPlayer;
class SpeechOutput;
class SpeechRecognizer;
class VoiceInput;
} // namespace Platform
class CaptureWatcher;
class FileShelf;
class GeminiClient;
class HookInstaller;
class LevelHUD;
class MirrorModel;
class MusicController;
class SystemNowPlayingSources;
class NotchManager;
class NotchSnapSurface;
class Pronouncer;
class QuickSearch;
class SearchPanel;
class SnapTracker;
class SystemAlerts;
class SystemStats;
class TimerStore;
class VoiceAsk;
class WebAnswerProviders;
class WindowService;

/// The program's composition: makes every long-lived object in start order, owns it, hands
/// each its collaborators through its constructor and connects the calls that go up the rooms
/// (a store that wants its page, the surface that wants the settings window, the hotkey that
/// wants search). The views get the objects as typed QML singletons of one engine. The
/// AppDelegate's launch sequence drives the steps; what a step starts is made at that step, or
/// earlier when a step before it needs it. Everything is destroyed in reverse order when the
/// event loop has ended. GUI thread only.
class Shell final : public AppTargets {
public:
    /// The views' engine with the notch's view compiling on its loader thread, made before
    /// the rest of the start so the two run side by side.
    struct Views {
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQmlComponent> rootViewAhead;
    };
    /// Makes the engine and starts compiling the notch's view.
    static Views startViews();
    /// Answers what the loader thread waits for from the GUI thread (each module it imports is
    /// set up there). The launch calls it before each of its steps.
    static void serveViewLoader();

    /// Makes the log, the platform layer, the preferences, the settings window and the
    /// delegate around `views`. `arguments` are the process's arguments.
    Shell(const QStringList& arguments, Views views);
    ~Shell() override;

    AppDelegate& delegate() { return m_delegate; }

    // Once the notches are up, what the loader still does (views made in the background)
    // waits for the event loop.
    void betweenLaunchSteps() override
    {
        if (m_rootViewAhead)
            serveViewLoader();
    }
    void createServices() override;
    void startNotchManager() override;
    void startAgentServer(int port) override;
    bool hooksInstalled() override;
    void installHookScript() override;
    void updateShortcutParameters() override;
    void startSystemAlerts() override;
    void startAudioLevels() override;
    void startLevelHUD() override;
    void startCaptureWatcher() override;
    void startUpdates() override;
    void showNotches() override;
    void startSnapTracker() override;
    void startQuickSearch() override;
    TimerStore& timers() override { return *m_timers; }
    IntentBridge& intents() override { return m_intents; }

    void openActiveNotch(NotchPage page) override;
    void showSearch() override;
    void startVoice() override;
    void handleTimerURL(const QUrl& url) override;
    void runCutoutCheck(const QUrl& dir) override;
    void runMarketingShots(const QUrl& dir) override;
    void runDemo(const QString& name, const std::optional<QString>& out) override;
    void snapshotStates(const QUrl& dir) override;
    void snapshotFilmstrip(const QUrl& dir, NotchPage page) override;
    void snapshotRun(const QUrl& dir) override;

private:
    /// The stores that the playground's and the demos' return to normal puts at rest.
    PlaygroundTab::Stores playgroundStores();
    /// What the playground's buttons drive, as far as the launch has made it.
    PlaygroundActions::Reach playgroundReach();
    /// What the snapshot scripts drive.
    Snapshotter::Stage snapshotStage();
    /// Hands `object` to the views as the QML singleton of its type.
    template <typename T> T& provide(T& object)
    {
        Platform::QmlInstances::provide(m_qml, object);
        return object;
    }
    Platform::SpeechOutput& speechOutput();

    // The platform layer and the preferences, before anything that reads them.
    Log m_log{nullptr};
    Platform::SystemClock m_clock;
    Platform::UserDefaults m_defaults;
    MotionTuning m_motion;
    Prefs m_prefs;
    Platform::QtScreens m_screens;
    Platform::X11EventMonitor m_eventMonitor;
    Platform::SystemSoundPlayer m_sounds;
    Platform::DBusNotifier m_notifier{QDBusConnection::sessionBus()};
    Platform::NullHapticsBackend m_haptics;
    Platform::QtTextMeasurer m_measurer;
    Platform::XdgDesktopEntries m_desktopEntries;
    Platform::X11WindowManager m_windowManager{&m_desktopEntries};
    Platform::ProcessLauncher m_launcher;
    Platform::ReduceMotion m_reduceMotion;
    Updates m_updates;
    IntentBridge m_intents;
    FrameLog m_frameLog;
    std::unique_ptr<AppIcons> m_appIcons;
    Platform::QtWebClient m_web{m_clock};
    Platform::WebServices m_webServices = Platform::WebServices::fromEnvironment();
    std::unique_ptr<Platform::KeychainSecretStore> m_secrets;
    std::unique_ptr<Platform::KeyFile> m_keys;

    // The media wires the music store reads; made with it, gone after it.
    std::unique_ptr<Platform::MediaPlayers> m_mediaPlayers;
    std::unique_ptr<Platform::AudioStreams> m_audioStreams;
    std::unique_ptr<Platform::WindowTitles> m_windowTitles;
    std::unique_ptr<SystemNowPlayingSources> m_nowPlaying;
    std::unique_ptr<Platform::SettingsApp> m_settingsApp;
    std::unique_ptr<ArtworkSearch> m_artworkSearch;

    // The stores (the launch's second step, in this order) and what the views read beside them.
    std::unique_ptr<MusicController> m_music;
    std::unique_ptr<LyricsStore> m_lyrics;
    std::unique_ptr<TimerStore> m_timers;
    std::unique_ptr<Platform::CalendarSource> m_calendarSource;
    std::unique_ptr<CalendarStore> m_calendar;
    Platform::DesktopFileActions m_fileActions;
    Platform::XdgFileThumbnails m_thumbnails;
    Platform::KdeConnectShare m_deviceShare{m_clock};
    std::unique_ptr<FileShelf> m_shelf;
    std::unique_ptr<AgentStore> m_agents;
    std::unique_ptr<WindowService> m_windows;
    std::unique_ptr<Platform::AudioTaps> m_audioTaps;
    std::unique_ptr<AudioLevels> m_audioLevels;
    std::unique_ptr<GeminiClient> m_gemini;
    std::unique_ptr<AiAnswers> m_aiAnswers;
    std::unique_ptr<AnswerProviders> m_answers;
    std::unique_ptr<QuickSearch> m_quickSearch;
    // What makes answers audible: speech, recordings and the pronouncer over them.
    std::unique_ptr<Platform::SpeechOutput> m_speech;
    std::unique_ptr<Platform::RecordingPlayer> m_recordings;
    std::unique_ptr<Pronouncer> m_pronouncer;
    // Voice questions, and the microphone, recogniser and speech made on the first one.
    std::unique_ptr<Platform::VoiceInput> m_voiceInput;
    std::unique_ptr<Platform::SpeechRecognizer> m_recognizer;
    std::unique_ptr<VoiceAsk> m_voice;
    Platform::ProcStatsSource m_statsSource;
    std::unique_ptr<SystemStats> m_stats;
    std::unique_ptr<Platform::Camera> m_camera;
    std::unique_ptr<Platform::Microphone> m_microphone;
    std::unique_ptr<MirrorModel> m_mirror;

    // The views' engine and the windows on it, destroyed before the objects they show.
    std::unique_ptr<QQmlEngine> m_engine;
    QQmlEngine& m_qml = *m_engine;
    // The notch's view, compiled ahead on the engine's loader thread until the launch makes it.
    std::unique_ptr<QQmlComponent> m_rootViewAhead;
    ControlCenterModel m_controlCenter{nullptr};
    SettingsActions m_settingsActions{m_updates, m_clock};
    PlaygroundActions m_playground{m_prefs, m_clock, m_updates, m_controlCenter, [this] { return playgroundReach(); }};
    Platform::FolderCrashReports m_crashReports{Platform::FolderCrashReports::defaultFolder()};
    FeedbackActions m_feedback{{m_screens, m_crashReports, m_clock, m_desktopEntries}};
    SettingsWindow m_settings;

    // What the launch starts, in its order.
    std::unique_ptr<NotchManager> m_notchManager;
    std::unique_ptr<SearchPanel> m_searchPanel;
    std::unique_ptr<NotchSnapSurface> m_snapSurface;
    std::unique_ptr<SnapTracker> m_snapTracker;
    std::unique_ptr<AgentServer> m_agentServer;
    std::unique_ptr<HookInstaller> m_hookInstaller;
    // The machine's state that the alerts watch, made as they start.
    std::unique_ptr<Platform::UPowerSource> m_power;
    std::unique_ptr<Platform::DBusUnlockWatcher> m_unlock;
    std::unique_ptr<Platform::XkbCapsLock> m_capsLock;
    std::unique_ptr<Platform::NetworkManagerPath> m_network;
    std::unique_ptr<Platform::BlueZDevices> m_bluetooth;
    std::unique_ptr<Platform::FolderCaptureSource> m_captures;
    std::unique_ptr<SystemAlerts> m_systemAlerts;
    std::unique_ptr<Platform::OutputVolume> m_outputVolume;
    std::unique_ptr<Platform::Backlight> m_backlight;
    std::unique_ptr<LevelHUD> m_levelHUD;
    std::unique_ptr<CaptureWatcher> m_captureWatcher;
    Platform::MemoryTrim m_memoryTrim;

    AppDelegate m_delegate;
};
