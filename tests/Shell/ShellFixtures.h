#pragma once

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Timers/TimerStore.h"
#include "Features/Windows/WindowService.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/Updates.h"
#include "Platform/UserDefaults.h"
#include "Settings/ControlCenterModel.h"
#include "Settings/FeedbackActions.h"
#include "Settings/PlaygroundActions.h"
#include "Settings/SettingsActions.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/AppTargets.h"

#include "FakeClock.h"
#include "FakeCrashReports.h"
#include "FakeEventMonitor.h"
#include "FakeLauncher.h"
#include "FakeScreens.h"
#include "FakeWindowManager.h"
#include "OfflineQuickSearch.h"

#include <QQmlEngine>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Testing {

/// Records every call the shell makes outside itself, as one text per call. Its timer store
/// and bridge are real.
class RecordingTargets final : public AppTargets {
public:
    QStringList calls;
    /// The number of calls made each time the launch let waiting work through.
    QList<qsizetype> servedAt;
    bool hooks = false;
    FakeClock clock;
    TimerStore timerStore{clock};
    IntentBridge bridge;

    void betweenLaunchSteps() override { servedAt << calls.size(); }
    void createServices() override { calls << "services"; }
    void startNotchManager() override { calls << "notchManager"; }
    void startSnapTracker() override { calls << "snapTracker"; }
    void startQuickSearch() override { calls << "quickSearch"; }
    void startAgentServer(int port) override { calls << QStringLiteral("agentServer:%1").arg(port); }
    bool hooksInstalled() override
    {
        calls << "hooksInstalled";
        return hooks;
    }
    void installHookScript() override { calls << "installHookScript"; }
    void updateShortcutParameters() override { calls << "shortcuts"; }
    void startSystemAlerts() override { calls << "systemAlerts"; }
    void startAudioLevels() override { calls << "audioLevels"; }
    void startLevelHUD() override { calls << "levelHUD"; }
    void startCaptureWatcher() override { calls << "captureWatcher"; }
    void startUpdates() override { calls << "updates"; }
    void showNotches() override { calls << "notches"; }
    TimerStore& timers() override { return timerStore; }
    IntentBridge& intents() override { return bridge; }

    void openActiveNotch(NotchPage page) override { calls << "open:" + NotchPages::toString(page); }
    void showSearch() override { calls << "search"; }
    void startVoice() override { calls << "listen"; }
    void handleTimerURL(const QUrl& url) override { calls << "timer:" + url.toString(); }
    void runCutoutCheck(const QUrl& dir) override { calls << "notchcheck:" + dir.toLocalFile(); }
    void runMarketingShots(const QUrl& dir) override { calls << "shots:" + dir.toLocalFile(); }
    void runDemo(const QString& name, const std::optional<QString>& out) override
    {
        calls << "demo:" + name + ":" + out.value_or("-");
    }
    void snapshotStates(const QUrl& dir) override { calls << "states:" + dir.toLocalFile(); }
    void snapshotFilmstrip(const QUrl& dir, NotchPage page) override
    {
        calls << "film:" + dir.toLocalFile() + ":" + NotchPages::toString(page);
    }
    void snapshotRun(const QUrl& dir) override { calls << "snapshot:" + dir.toLocalFile(); }
};

/// What an AppDelegate stands on in a test: recorded targets, fresh preferences on a throwaway
/// file, a window manager whose trust the test sets, the update switches and a real settings
/// window on an engine of its own.
struct ShellParts {
    explicit ShellParts(bool trusted = true)
        : defaults(dir.filePath(QStringLiteral("defaults.json")), targets.clock), prefs(defaults, motion),
          windowManager(trusted), settings(model, engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        Platform::QmlInstances::provide(engine, model);
        Platform::QmlInstances::provide(engine, prefs);
        Platform::QmlInstances::provide(engine, windows);
        Platform::QmlInstances::provide(engine, actions);
        Platform::QmlInstances::provide(engine, feedback);
        Platform::QmlInstances::provide(engine, quickSearch.search);
        Platform::QmlInstances::provide(engine, calendar);
        Platform::QmlInstances::provide(engine, music);
        Platform::QmlInstances::provide(engine, playground);
        Platform::QmlInstances::provide(engine, log);
    }

    /// A delegate on these parts.
    std::unique_ptr<AppDelegate> delegate(const QStringList& arguments = {QStringLiteral("quillmere")})
    {
        return std::make_unique<AppDelegate>(targets, prefs, windowManager, settings, updates, arguments);
    }

    RecordingTargets targets;
    QTemporaryDir dir;
    Platform::UserDefaults defaults;
    MotionTuning motion;
    Prefs prefs;
    FakeWindowManager windowManager;
    Updates updates;
    ControlCenterModel model{nullptr};
    // What the settings window's tabs read and drive.
    WindowService windows{windowManager, targets.clock};
    SettingsActions actions{updates, targets.clock};
    FakeScreens screens;
    FakeCrashReports crashes;
    Platform::XdgDesktopEntries entries;
    FeedbackActions feedback{{screens, crashes, targets.clock, entries}, [](const QUrl&) { return false; }};
    Testing::FakeEventMonitor monitor;
    Testing::OfflineQuickSearch quickSearch{targets.clock, prefs, monitor};
    Testing::FakeLauncher launcher;
    CalendarStore calendar{targets.clock, entries, launcher};
    MusicController music{targets.clock};
    Log log{nullptr};
    PlaygroundActions playground{prefs, targets.clock, updates, model, [] { return PlaygroundActions::Reach{}; }};
    QQmlEngine engine;
    SettingsWindow settings;
};

/// The messages written to the log file from `offset` (a byte position) on, without stamps.
QStringList logMessagesSince(qint64 offset);
/// The log file's current size, to pass to logMessagesSince later.
qint64 logSize();

} // namespace Testing
