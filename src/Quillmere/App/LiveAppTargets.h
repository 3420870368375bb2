/*
 * Declares the implementation of AppTargets that acts on the running program. Code that holds only
 * the interface, as AppDelegate does, can thus start and command the features without including
 * their headers. The class has no fields, so it adds no state of its own to the objects it
 * reaches.
 */
#pragma once

#include "App/AppTargets.h"

/// The real stores, singletons and developer tools behind AppTargets.
class LiveAppTargets final : public AppTargets {
public:
    void createServices() override;
    void startNotchManager() override;
    void startSnapTracker() override;
    void startQuickSearch() override;
    void startAgentServer(int port) override;
    // The one method that reports something back; the others return nothing, so a caller learns of
    // no failure through them.
    bool hooksInstalled() override;
    void installHookScript() override;
    void updateShortcutParameters() override;
    void startSystemAlerts() override;
    void startAudioLevels() override;
    void startLevelHUD() override;
    void startCaptureWatcher() override;
    void startUpdates() override;

    void openActiveNotch(NotchPage page) override;
    void showSearch() override;
    void startVoice() override;
    void handleTimerURL(const QUrl& url) override;
    void runCutoutCheck(const QUrl& dir) override;
    void runMarketingShots(const QUrl& dir) override;
    // `out` may be absent, unlike the folders of the other developer tools.
    void runDemo(const QString& name, const std::optional<QString>& out) override;
    void snapshotStates(const QUrl& dir) override;
    void snapshotFilmstrip(const QUrl& dir, NotchPage page) override;
    void snapshotRun(const QUrl& dir) override;
};
