/*
 * Connects the AppTargets interface to the parts of the program that do the work. Each method
 * hands its arguments to one call on a shared object or a static function and keeps nothing
 * itself, so this is the place that ties the interface's callers to the concrete features. The
 * order of the calls is the caller's business; nothing here checks or enforces it.
 */
#include "App/LiveAppTargets.h"

#include "App/Log.h"
#include "App/Services.h"
#include "App/Updates.h"
#include "Dev/CutoutCheck.h"
#include "Dev/FeatureDemos.h"
#include "Dev/MarketingShots.h"
#include "Dev/Snapshotter.h"
#include "Features/Agents/AgentServer.h"
#include "Features/Agents/HookInstaller.h"
#include "Features/Alerts/CaptureWatcher.h"
#include "Features/Alerts/LevelHUD.h"
#include "Features/Alerts/SystemAlerts.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Search/VoiceAsk.h"
#include "Features/Windows/SnapTracker.h"
#include "Intents/QuillmereShortcuts.h"
#include "Notch/NotchManager.h"

// The returned object is not used; the call is made only so that the shared services are obtained
// at this point of the launch.
void LiveAppTargets::createServices() { Services::shared(); }
void LiveAppTargets::startNotchManager() { NotchManager::shared().start(); }
void LiveAppTargets::startSnapTracker() { SnapTracker::shared().start(); }
void LiveAppTargets::startQuickSearch() { QuickSearch::shared().start(); }
void LiveAppTargets::startAgentServer(int port) { AgentServer::shared().start(port); }

// Asking and refreshing are separate calls, and refreshing does not check first: a caller that
// wants the script refreshed only where hooks are installed must test this itself.
bool LiveAppTargets::hooksInstalled() { return HookInstaller::isInstalled(); }
void LiveAppTargets::installHookScript() { HookInstaller::refreshScript(); }

void LiveAppTargets::updateShortcutParameters() { QuillmereShortcuts::updateAppShortcutParameters(); }
void LiveAppTargets::startSystemAlerts() { SystemAlerts::shared().start(); }
void LiveAppTargets::startAudioLevels() { AudioLevels::shared().start(); }
void LiveAppTargets::startLevelHUD() { LevelHUD::shared().start(); }
void LiveAppTargets::startCaptureWatcher() { CaptureWatcher::shared().start(); }
void LiveAppTargets::startUpdates() { Updates::shared().start(); }

void LiveAppTargets::openActiveNotch(NotchPage page) { NotchManager::shared().openActive(page, true); }
void LiveAppTargets::showSearch() { QuickSearch::shared().show(); }
void LiveAppTargets::startVoice() { VoiceAsk::shared().start(); }
// The URL goes on unparsed; reading the timer's length and label from it is left to the timer
// store.
void LiveAppTargets::handleTimerURL(const QUrl& url) { Services::shared().timers().handle(url); }
void LiveAppTargets::runCutoutCheck(const QUrl& dir) { CutoutCheck::run(dir); }
void LiveAppTargets::runMarketingShots(const QUrl& dir) { MarketingShots::run(dir); }

// An absent output folder is passed on as absent, not replaced by a default here.
void LiveAppTargets::runDemo(const QString& name, const std::optional<QString>& out)
{
    FeatureDemos::run(name, out);
}

// The three snapshot methods lead to separate entry points of the same tool; only the filmstrip is
// tied to a page.
void LiveAppTargets::snapshotStates(const QUrl& dir) { Snapshotter::states(dir); }
void LiveAppTargets::snapshotFilmstrip(const QUrl& dir, NotchPage page) { Snapshotter::filmstrip(dir, page); }
void LiveAppTargets::snapshotRun(const QUrl& dir) { Snapshotter::run(dir); }
