#pragma once

#include "Base/NotchPage.h"
#include "Features/Timers/IntentBridge.h"

#include <QString>
#include <QUrl>

#include <optional>

class TimerStore;

/// Everything the launch sequence, the status menu and the URL commands reach outside the
/// shell. The program uses LiveAppTargets; tests record the calls with a fake.
class AppTargets {
public:
    virtual ~AppTargets() = default;

    /// Called before each launch step: lets through the work that waits on this thread (the
    /// views' loader), as the event loop runs only after the launch.
    virtual void betweenLaunchSteps() = 0;
    // The launch, in the order it runs.
    virtual void createServices() = 0;
    /// Makes the notch manager; its windows and views come with showNotches().
    virtual void startNotchManager() = 0;
    virtual void startAgentServer(int port) = 0;
    virtual bool hooksInstalled() = 0;
    /// Copies the hook script over the installed one; may throw.
    virtual void installHookScript() = 0;
    virtual void updateShortcutParameters() = 0;
    virtual void startSystemAlerts() = 0;
    virtual void startAudioLevels() = 0;
    virtual void startLevelHUD() = 0;
    virtual void startCaptureWatcher() = 0;
    virtual void startUpdates() = 0;
    /// Makes the notches' windows and views, once the steps before have run while their view compiled.
    virtual void showNotches() = 0;
    virtual void startSnapTracker() = 0;
    virtual void startQuickSearch() = 0;

    /// The timer store, once createServices() has made it.
    virtual TimerStore& timers() = 0;
    /// The bridge of the automation actions, kept for the process.
    virtual IntentBridge& intents() = 0;

    // The menu and the URL commands.
    /// Opens the active notch on `page` and keeps it open; nothing when no notch shows.
    virtual void openActiveNotch(NotchPage page) = 0;
    virtual void showSearch() = 0;
    virtual void startVoice() = 0;
    virtual void handleTimerURL(const QUrl& url) = 0;
    virtual void runCutoutCheck(const QUrl& dir) = 0;
    virtual void runMarketingShots(const QUrl& dir) = 0;
    virtual void runDemo(const QString& name, const std::optional<QString>& out) = 0;
    virtual void snapshotStates(const QUrl& dir) = 0;
    virtual void snapshotFilmstrip(const QUrl& dir, NotchPage page) = 0;
    virtual void snapshotRun(const QUrl& dir) = 0;
};
