/*
 * Runs the application's launch inside the test process and checks what it did, in which order,
 * and what it logged. Testing::ShellParts builds the objects an AppDelegate needs,
 * applicationDidFinishLaunching drives its targets, and the targets note their calls as text for
 * comparison. Log checks take the file's size first and read back only what was written after it.
 * Further tests swap in the real hook installer, compile the notch view while serving its loader
 * by hand, and call the timer bridge once the delegate is gone.
 */
#include "ShellFixtures.h"

#include "../Features/Agents/TempHome.h"
#include "Base/Prefs.h"
#include "Features/Agents/HookInstaller.h"
#include "Features/Timers/IntentBridge.h"
#include "Settings/ControlCenterModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/Shell.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QQuickView>
#include <QRegularExpression>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

namespace {
const QString kWarning =
    QStringLiteral("Accessibility not granted yet — snapping, presets and Ctrl Ctrl search are disabled until it is.");

// Notes what the log file holds at the moment the settings window is shown.
class ShowWatcher final : public QObject {
public:
    bool shown = false;
    QStringList logAtShow;
    qint64 offset = 0;

protected:
    // Returns false so that the event still reaches its receiver; the watcher only looks on. The
    // log is read inside the filter, before the window handles the event, so lines written later
    // cannot slip into the snapshot.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QQuickView*>(watched) && !shown) {
            shown = true;
            logAtShow = Testing::logMessagesSince(offset);
        }
        return false;
    }
};

struct LaunchCase {
    const char* name;
    QStringList arguments;
    bool trusted;
    bool hooks;
};

void PrintTo(const LaunchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Launch : public ::testing::TestWithParam<LaunchCase> { };

TEST_P(Launch, RunsEveryStepInOrderAndLogsReadyLast)
{
    const LaunchCase& c = GetParam();
    Testing::ShellParts parts(c.trusted);
    Testing::RecordingTargets& targets = parts.targets;
    targets.hooks = c.hooks;
    parts.prefs.setAgentPort(47900);
    // Starts on another tab, so that finding the playground tab later proves that the launch
    // switched to it.
    parts.model.setTab(ControlCenterTab::general);

    ShowWatcher watcher;
    watcher.offset = Testing::logSize();
    // Installed on the application object, the filter sees events bound for any object of the main
    // thread, so the window need not exist yet.
    qApp->installEventFilter(&watcher);
    {
        const auto made = parts.delegate(c.arguments);
        AppDelegate& delegate = *made;
        delegate.applicationDidFinishLaunching();
        qApp->removeEventFilter(&watcher);

        // hooksInstalled is recorded whatever it answers, and installHookScript follows only on
        // true: 13 calls without hooks, 14 with them, the script then being at index 4.
        QStringList expected{"services", "notchManager", "agentServer:47900", "hooksInstalled"};
        if (c.hooks)
            expected << "installHookScript";
        expected << "shortcuts"
                 << "systemAlerts"
                 << "audioLevels"
                 << "levelHUD"
                 << "captureWatcher"
                 << "updates"
                 << "notches"
                 << "snapTracker"
                 << "quickSearch";
        EXPECT_EQ(targets.calls, expected);
        // Work waiting on this thread gets through before every step; the hook script belongs
        // to the step that asks whether the hooks are installed.
        for (qsizetype i = 0; i < targets.calls.size(); ++i) {
            // servedAt holds the number of calls made at each serving, so finding i there means
            // that waiting work was served right before call i. With hooks installed, index 4 is
            // skipped and shortcuts, at index 5, needs a 5 in the list.
            if (targets.calls[i] != "installHookScript") {
                EXPECT_TRUE(targets.servedAt.contains(i)) << "before " << targets.calls[i].toStdString();
            }
        }

        // Compares whole arguments, so --playgrounds gives false and the launch is expected to be
        // a plain one.
        const bool playground = c.arguments.contains("--playground");
        const QString ready = playground ? "Quillmere ready (playground)" : "Quillmere ready";
        const QStringList log = Testing::logMessagesSince(watcher.offset);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), ready);
        EXPECT_EQ(log.count(kWarning), c.trusted ? 0 : 1);
        if (!c.trusted) {
            // With the ready line at size - 1, the warning has to be at size - 2; together with
            // the count of 1 this rules out an earlier copy.
            EXPECT_EQ(log.indexOf(kWarning), log.size() - 2) << "the warning comes just before the ready line";
        }

        EXPECT_EQ(delegate.isPlayground(), playground);
        EXPECT_EQ(watcher.shown, playground);
        if (playground) {
            ASSERT_NE(delegate.controlCenter(), nullptr);
            EXPECT_TRUE(delegate.controlCenter()->isVisible());
            EXPECT_EQ(parts.model.tab(), ControlCenterTab::playground);
            EXPECT_FALSE(watcher.logAtShow.contains(ready)) << "the window opens before the ready line";
        } else {
            EXPECT_EQ(delegate.controlCenter(), nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, Launch,
    ::testing::Values(LaunchCase{"Plain", {"quillmere"}, true, false},
                      LaunchCase{"Playground", {"quillmere", "--playground"}, true, false},
                      LaunchCase{"PlaygroundPrefixDoesNotCount", {"quillmere", "--playgrounds"}, true, false},
                      LaunchCase{"Untrusted", {"quillmere"}, false, false},
                      LaunchCase{"UntrustedPlayground", {"quillmere", "--playground"}, false, false},
                      LaunchCase{"HooksInstalled", {"quillmere"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Records the launch like RecordingTargets, but reaches the hooks as the Shell does (a real
// installer copying from `source`), so the launch meets what they really do.
class RealHookTargets final : public AppTargets {
public:
    // In the initialiser the parameter hides the member of the same name, so recorded(recorded)
    // binds the reference to the caller's object, which has to outlive this one.
    explicit RealHookTargets(Testing::RecordingTargets& recorded, QString source)
        : recorded(recorded), source(std::move(source))
    {
    }
    Testing::RecordingTargets& recorded;
    QString source;

    void betweenLaunchSteps() override { recorded.betweenLaunchSteps(); }
    void createServices() override { recorded.createServices(); }
    void startNotchManager() override { recorded.startNotchManager(); }
    void startSnapTracker() override { recorded.startSnapTracker(); }
    void startQuickSearch() override { recorded.startQuickSearch(); }
    void startAgentServer(int port) override { recorded.startAgentServer(port); }
    // Asks the real installation instead of the hooks flag in recorded, so the answer depends on
    // the files the test has laid out.
    bool hooksInstalled() override
    {
        recorded.calls << "hooksInstalled";
        return HookInstaller::isInstalled();
    }
    void installHookScript() override
    {
        recorded.calls << "installHookScript";
        HookInstaller(recorded.clock, source).refreshScript();
    }
    void updateShortcutParameters() override { recorded.updateShortcutParameters(); }
    void startSystemAlerts() override { recorded.startSystemAlerts(); }
    void startAudioLevels() override { recorded.startAudioLevels(); }
    void startLevelHUD() override { recorded.startLevelHUD(); }
    void startCaptureWatcher() override { recorded.startCaptureWatcher(); }
    void startUpdates() override { recorded.startUpdates(); }
    void showNotches() override { recorded.showNotches(); }
    TimerStore& timers() override { return recorded.timers(); }
    IntentBridge& intents() override { return recorded.intents(); }
    void openActiveNotch(NotchPage page) override { recorded.openActiveNotch(page); }
    void showSearch() override { recorded.showSearch(); }
    void startVoice() override { recorded.startVoice(); }
    void handleTimerURL(const QUrl& url) override { recorded.handleTimerURL(url); }
    void runCutoutCheck(const QUrl& dir) override { recorded.runCutoutCheck(dir); }
    void runMarketingShots(const QUrl& dir) override { recorded.runMarketingShots(dir); }
    void runDemo(const QString& name, const std::optional<QString>& out) override { recorded.runDemo(name, out); }
    void snapshotStates(const QUrl& dir) override { recorded.snapshotStates(dir); }
    void snapshotFilmstrip(const QUrl& dir, NotchPage page) override { recorded.snapshotFilmstrip(dir, page); }
    void snapshotRun(const QUrl& dir) override { recorded.snapshotRun(dir); }
};

// Lays out a home in which the hooks count as installed, then launches twice. A readable source
// must replace the old script; a missing one must leave it alone, log the reason and let the
// launch go on.
TEST(LaunchHookScript, IsRewrittenWhenInstalledAndAFailureOnlyLogs)
{
    Testing::TempHome home;
    const QString installed = home.file(QStringLiteral(".quillmere/bin/quillmere-hook"));
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral(".claude"))));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    // This entry stands for an installed hook: its command is the script's path followed by an
    // argument. The test depends on isInstalled accepting it, as installHookScript has to be
    // recorded below.
    ASSERT_TRUE(Testing::writeAll(home.file(QStringLiteral(".claude/settings.json")),
                                  "{\"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": \"command\", "
                                  "\"command\": \""
                                      + QFile::encodeName(installed) + " event\"}]}]}}"));
    const QString source = home.file(QStringLiteral("new-hook"));
    ASSERT_TRUE(Testing::writeAll(source, "#!new hook\n"));

    struct Case {
        const char* name;
        QString source;
        QByteArray afterwards;
        bool logged;
    };
    const Case cases[] = {
        {"fresh copy", source, "#!new hook\n", false},
        {"source missing", home.file(QStringLiteral("no-such-hook")), "#!old hook\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, since the first launch has overwritten it; the second case could
        // not otherwise tell a kept script from a replaced one.
        ASSERT_TRUE(Testing::writeAll(installed, "#!old hook\n"));
        Testing::ShellParts parts;
        RealHookTargets targets(parts.targets, c.source);
        const qint64 offset = Testing::logSize();
        {
            // Built by hand, because parts.delegate() would hand over the plain recorded targets.
            AppDelegate delegate(targets, parts.prefs, parts.windowManager, parts.settings, parts.updates,
                                 {"quillmere"});
            EXPECT_NO_THROW(delegate.applicationDidFinishLaunching());
        }

        EXPECT_EQ(Testing::readAll(installed), c.afterwards);
        const QStringList log = Testing::logMessagesSince(offset);
        const qsizetype failed =
            log.indexOf(QRegularExpression(QStringLiteral("^Hook script could not be updated: .+")));
        EXPECT_EQ(failed >= 0, c.logged) << qPrintable(log.join(QLatin1Char('\n')));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), QStringLiteral("Quillmere ready")) << "the launch went on to the end";
        // Every later step ran, in order.
        const QStringList calls = targets.recorded.calls;
        const qsizetype at = calls.indexOf(QStringLiteral("installHookScript"));
        // Without this stop an index of -1 would make mid(0) return the whole list and give a
        // misleading comparison.
        ASSERT_GE(at, 0);
        EXPECT_EQ(calls.mid(at + 1),
                  (QStringList{"shortcuts", "systemAlerts", "audioLevels", "levelHUD", "captureWatcher", "updates",
                               "notches", "snapTracker", "quickSearch"}));
    }
}

TEST(LaunchViews, TheNotchViewCompilesAheadWhenServedBetweenStepsWithoutAnEventLoop)
{
    Shell::Views views = Shell::startViews();
    ASSERT_TRUE(views.engine && views.rootViewAhead);
    // The loader thread waits on this thread for each module it imports; served, it finishes.
    QDeadlineTimer deadline(30000);
    // Loading also ends on an error, so leaving the loop does not mean success; isReady below
    // decides. The deadline of 30 seconds keeps a stuck loader from hanging the test, and the
    // short sleep gives the loader thread time to run.
    while (views.rootViewAhead->isLoading() && !deadline.hasExpired()) {
        Shell::serveViewLoader();
        QThread::usleep(100);
    }
    EXPECT_TRUE(views.rootViewAhead->isReady()) << views.rootViewAhead->errorString().toStdString();
}

TEST(LaunchBridges, ReachTheTimerStore)
{
    Testing::ShellParts parts;
    IntentBridge& bridge = parts.targets.bridge;
    {
        const auto delegate = parts.delegate();
        delegate->applicationDidFinishLaunching();
    }
    // The bridges outlive the delegate.
    ASSERT_TRUE(bridge.startTimer);
    ASSERT_TRUE(bridge.cancelTimers);
    TimerStore& store = parts.targets.timerStore;
    // Empties the store first, so the counts below cover only the timers started here.
    bridge.cancelTimers();

    // A given label is kept. Without a label, or with an empty one, the length makes it: 90
    // seconds become "1:30 timer" and 300 become "5:00 timer". A length of 0 adds nothing, so four
    // calls leave three timers.
    bridge.startTimer(120, QStringLiteral("Tea"));
    bridge.startTimer(90, std::nullopt);
    bridge.startTimer(300, QString());
    bridge.startTimer(0, QStringLiteral("ignored"));
    ASSERT_EQ(store.timers().size(), 3);
    EXPECT_EQ(store.timers()[0].label, "Tea");
    EXPECT_EQ(store.timers()[1].label, "1:30 timer");
    EXPECT_EQ(store.timers()[2].label, "5:00 timer");

    EXPECT_EQ(bridge.cancelTimers(), 3);
    EXPECT_TRUE(store.timers().isEmpty());
    EXPECT_EQ(bridge.cancelTimers(), 0);
}

} // namespace
