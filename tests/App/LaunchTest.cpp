/*
 * Runs the launch of AppDelegate against recording targets and checks the order of its steps, its
 * log lines and whether the settings window opens. ShellParts supplies the preferences, the model
 * and the targets, and the delegate is made from them and destroyed before them. A watcher on the
 * application captures the log at the moment the window is shown, which proves the order of window
 * and ready line. The last test calls the timer bridges after the delegate is gone.
 */
#include "ShellFixtures.h"

#include "Shell/AppDelegate.h"
#include "Base/Prefs.h"
#include "Settings/ControlCenterModel.h"
#include "Features/Timers/IntentBridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>


namespace {
const QString kWarning = QStringLiteral(
    "Accessibility not granted yet — snapping, presets and ⌃⌃ search are disabled until it is.");

// Notes what the log file holds at the moment the settings window is shown.
class ShowWatcher final : public QObject {
public:
    bool shown = false;
    QStringList logAtShow;
    // Must be set before launch, so that messages of earlier tests in the same log are left out.
    qint64 offset = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first show of a QQuickView counts, so a later one cannot overwrite the captured
        // log.
        if (event->type() == QEvent::Show && qobject_cast<QQuickView*>(watched) && !shown) {
            shown = true;
            logAtShow = Testing::logMessagesSince(offset);
        }
        // The event goes on to its receiver; the watcher only looks.
        return false;
    }
};

struct LaunchCase {
    const char* name;
    QStringList arguments;
    bool trusted;
    bool hooks;
    bool hookScriptThrows;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LaunchCase.
// Failures then print the case name.
void PrintTo(const LaunchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, RunsEveryStepInOrderAndLogsReadyLast)
{
    const LaunchCase& c = GetParam();
    Testing::ShellParts parts(c.trusted);
    Testing::RecordingTargets& targets = parts.targets;
    targets.hooks = c.hooks;
    targets.hookScriptThrows = c.hookScriptThrows;
    // An unusual port shows that the server gets the value from the preferences: it comes back in
    // agentServer:47900.
    parts.prefs.setAgentPort(47900);
    // Starts on another tab, so that ending on the playground tab must be the work of the launch.
    parts.model.setTab(ControlCenterTab::general);

    ShowWatcher watcher;
    watcher.offset = Testing::logSize();
    // Installed on the application object, the filter sees the events of all objects in its
    // thread, including a window that does not exist yet.
    qApp->installEventFilter(&watcher);
    {
        const auto made = parts.delegate(c.arguments);
        AppDelegate& delegate = *made;
        delegate.applicationDidFinishLaunching();
        qApp->removeEventFilter(&watcher);

        QStringList expected{"services", "notchManager", "snapTracker", "quickSearch", "agentServer:47900",
            "hooksInstalled"};
        // The question whether hooks are installed is asked in every launch, but the script is
        // written only after a yes.
        if (c.hooks)
            expected << "installHookScript";
        expected << "shortcuts" << "systemAlerts" << "audioLevels" << "levelHUD" << "captureWatcher" << "updates";
        EXPECT_EQ(targets.calls, expected);

        // The argument has to match as a whole, so --playgrounds launches normally.
        const bool playground = c.arguments.contains("--playground");
        const QString ready = playground ? "Quillmere ready (playground)" : "Quillmere ready";
        const QStringList log = Testing::logMessagesSince(watcher.offset);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), ready);
        EXPECT_EQ(log.count(kWarning), c.trusted ? 0 : 1);
        if (!c.trusted) {
            // The ready line is last at size - 1, which puts the warning at size - 2.
            EXPECT_EQ(log.indexOf(kWarning), log.size() - 2) << "the warning comes just before the ready line";
        }

        EXPECT_EQ(delegate.isPlayground(), playground);
        EXPECT_EQ(watcher.shown, playground);
        if (playground) {
            ASSERT_NE(delegate.controlCenter(), nullptr);
            EXPECT_TRUE(delegate.controlCenter()->isVisible());
            EXPECT_EQ(parts.model.tab(), ControlCenterTab::playground);
            // The ready line is in the finished log but not in the one captured at the show, so
            // the window came first.
            EXPECT_FALSE(watcher.logAtShow.contains(ready)) << "the window opens before the ready line";
        } else {
            EXPECT_EQ(delegate.controlCenter(), nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, Launch,
    ::testing::Values(
        LaunchCase{"Plain", {"quillmere"}, true, false, false},
        LaunchCase{"Playground", {"quillmere", "--playground"}, true, false, false},
        LaunchCase{"PlaygroundPrefixDoesNotCount", {"quillmere", "--playgrounds"}, true, false, false},
        LaunchCase{"Untrusted", {"quillmere"}, false, false, false},
        LaunchCase{"UntrustedPlayground", {"quillmere", "--playground"}, false, false, false},
        LaunchCase{"HooksInstalled", {"quillmere"}, true, true, false},
        LaunchCase{"HookScriptFailureIsDropped", {"quillmere"}, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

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
    // Empties the store first, so that the counts below start from zero.
    bridge.cancelTimers();

    bridge.startTimer(120, QStringLiteral("Tea"));
    // Without a label the name is made from the length: 90 seconds give 1:30 timer. An empty label
    // is treated like none.
    bridge.startTimer(90, std::nullopt);
    bridge.startTimer(300, QString());
    // A length of zero adds no timer, hence three and not four.
    bridge.startTimer(0, QStringLiteral("ignored"));
    ASSERT_EQ(store.timers().size(), 3);
    EXPECT_EQ(store.timers()[0].label, "Tea");
    EXPECT_EQ(store.timers()[1].label, "1:30 timer");
    EXPECT_EQ(store.timers()[2].label, "5:00 timer");

    // Returns how many timers were cancelled, and zero when there are none.
    EXPECT_EQ(bridge.cancelTimers(), 3);
    EXPECT_TRUE(store.timers().isEmpty());
    EXPECT_EQ(bridge.cancelTimers(), 0);
}

} // namespace
