/*
 * Stands in for everything the shell starts or opens outside itself and writes each call down as
 * text instead of doing it. Tests compare the resulting list, so one comparison covers which calls
 * were made, their arguments and their order. The two log functions work as a pair: take the size
 * before an action, then read the messages from there on.
 */
#pragma once

#include "App/AppTargets.h"

#include <QStringList>

namespace Testing {

/// Records every call the shell makes outside itself, as one text per call.
class RecordingTargets final : public AppTargets {
public:
    // Grows in call order and is never cleared here; a test that wants a fresh list has to empty
    // it.
    QStringList calls;
    // The answer hooksInstalled gives; set it before the launch asks.
    bool hooks = false;

    void createServices() override { calls << "services"; }
    void startNotchManager() override { calls << "notchManager"; }
    void startSnapTracker() override { calls << "snapTracker"; }
    void startQuickSearch() override { calls << "quickSearch"; }
    void startAgentServer(int port) override { calls << QStringLiteral("agentServer:%1").arg(port); }
    // The question itself is recorded whatever the answer, so it appears in the expected list of
    // every launch.
    bool hooksInstalled() override { calls << "hooksInstalled"; return hooks; }
    void installHookScript() override { calls << "installHookScript"; }
    void updateShortcutParameters() override { calls << "shortcuts"; }
    void startSystemAlerts() override { calls << "systemAlerts"; }
    void startAudioLevels() override { calls << "audioLevels"; }
    void startLevelHUD() override { calls << "levelHUD"; }
    void startCaptureWatcher() override { calls << "captureWatcher"; }
    void startUpdates() override { calls << "updates"; }

    void openActiveNotch(NotchPage page) override { calls << "open:" + NotchPages::toString(page); }
    void showSearch() override { calls << "search"; }
    void startVoice() override { calls << "listen"; }
    // Keeps the whole URL, while the calls that take a folder keep just its local path.
    void handleTimerURL(const QUrl& url) override { calls << "timer:" + url.toString(); }
    void runCutoutCheck(const QUrl& dir) override { calls << "notchcheck:" + dir.toLocalFile(); }
    void runMarketingShots(const QUrl& dir) override { calls << "shots:" + dir.toLocalFile(); }
    void runDemo(const QString& name, const std::optional<QString>& out) override
    {
        // A dash marks a missing output path, which keeps it apart from an empty one: demo:x:-
        // against demo:x: with nothing after it.
        calls << "demo:" + name + ":" + out.value_or("-");
    }
    void snapshotStates(const QUrl& dir) override { calls << "states:" + dir.toLocalFile(); }
    void snapshotFilmstrip(const QUrl& dir, NotchPage page) override
    {
        calls << "film:" + dir.toLocalFile() + ":" + NotchPages::toString(page);
    }
    void snapshotRun(const QUrl& dir) override { calls << "snapshot:" + dir.toLocalFile(); }
};

/// The messages written to the log file from `offset` (a byte position) on, without stamps.
QStringList logMessagesSince(qint64 offset);
/// The log file's current size, to pass to logMessagesSince later.
qint64 logSize();

} // namespace Testing
