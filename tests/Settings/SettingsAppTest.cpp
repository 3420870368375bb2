// The settings window of the running application, driven the way an assistive tool drives it:
// through the accessibility bus (AT-SPI), with the agent's settings in a throwaway home.
#include "AtSpi.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

using Testing::Atspi;
using Testing::Child;
using Ref = Testing::AtspiRef;

QImage shoot(const QString& name)
{
    const QString dir = QStringLiteral(QM_SHOTS_DIR);
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    QFile::remove(path);
    QProcess import;
    import.start("import", {"-window", "root", path});
    import.waitForFinished(10000);
    return QImage(path);
}

/// Pixels of the settings window's green "installed" symbol.
int greenPixels(const QImage& shot)
{
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - 0x28) < 24 && qAbs(c.green() - 0xa7) < 24 && qAbs(c.blue() - 0x45) < 24)
                ++count;
        }
    }
    return count;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
    }
};

// The program started with "--playground" in a throwaway home, on a session bus of its own
// whose accessibility bus the test reads; `prefs` are extra preferences ("key": value pairs).
class RunningApp {
public:
    explicit RunningApp(const QByteArray& prefs = {}) : m_home(m_root.path() + "/the user's home")
    {
        // A home whose name needs quoting in a shell.
        QDir().mkpath(m_home);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/.config");
        env.insert("XDG_STATE_HOME", m_home + "/.local/state");
        env.insert("XDG_CACHE_HOME", m_home + "/.cache");
        env.insert("XDG_DATA_HOME", m_home + "/.local/share");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", "1");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // The agent server would otherwise take the default port another test may hold.
        QDir().mkpath(m_home + "/.config/quillmere");
        QFile defaults(m_home + "/.config/quillmere/defaults.json");
        if (defaults.open(QIODevice::WriteOnly)) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
            probe.close();
            defaults.write("{\"agentPort\": " + QByteArray::number(port) + (prefs.isEmpty() ? "" : ", " + prefs) + "}");
        }
    }

    const QString& home() const { return m_home; }

    /// Starts the bus and the program; the failure's text, or empty.
    QString start()
    {
        // A session bus of its own; it starts the accessibility bus when asked for it.
        const QString address = Testing::startSessionBus(m_bus, env, kStartMs);
        if (address.isEmpty())
            return "dbus-daemon did not start";
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        // Named per program run: a second run must not get the first one's closed connection.
        const QString serial = QString::number(++s_runs);
        QString why;
        QDBusConnection a11y = Testing::accessibilityBus(address, "settings-app-" + serial, &why);
        if (!a11y.isConnected())
            return why;
        m_atspi.emplace(a11y);
        // "--playground" opens the window.
        if (!Testing::startUntilReady(app, QStringLiteral(QUILLMERE_APP_PATH), {"--playground"}, env, kStartMs))
            return QString::fromUtf8(app.output());
        if (!QTest::qWaitFor([&] { return (m_self = m_atspi->application("Quillmere")).has_value(); }, kStartMs))
            return QString::fromUtf8(app.output());
        return {};
    }

    /// The shown object named `name`, below the one named `within` when given.
    std::optional<Ref> find(const QString& name, const QString& within = {})
    {
        std::optional<Ref> from = m_self;
        if (!within.isEmpty() && !(from = find(within)))
            return std::nullopt;
        std::optional<Ref> found;
        (void)QTest::qWaitFor([&] { return (found = m_atspi->find(*from, name)).has_value(); }, kWaitMs);
        return found;
    }
    /// The object named `name` in the shown tab, also when it is scrolled out of view.
    std::optional<Ref> control(const QString& name)
    {
        std::optional<Ref> found;
        (void)QTest::qWaitFor([&] { return (found = m_atspi->find(*m_self, name, true)).has_value(); }, kWaitMs);
        return found;
    }
    bool pressControl(const QString& name)
    {
        const std::optional<Ref> found = control(name);
        return found && m_atspi->press(*found);
    }
    /// Chooses a tab in the sidebar (its titles are also names of controls in the tabs).
    bool selectTab(const QString& title)
    {
        const std::optional<Ref> tab = find(title, QStringLiteral("Settings tabs"));
        return tab && m_atspi->press(*tab);
    }
    bool press(const QString& name)
    {
        const std::optional<Ref> control = find(name);
        return control && m_atspi->press(*control);
    }
    std::string dump() const { return m_atspi->dump(*m_self).toStdString(); }

    QProcessEnvironment env;
    int port = 0;
    Child app;

private:
    static inline int s_runs = 0;
    QTemporaryDir m_root;
    QString m_home;
    Child m_bus;
    std::optional<Atspi> m_atspi;
    std::optional<Ref> m_self;
};

TEST_F(SettingsApp, TheAgentsTabInstallsReinstallsAndRemovesThroughTheAccessibilityBus)
{
    RunningApp running;
    const QString home = running.home();
    const int port = running.port;
    Child& app = running.app;
    const QString failure = running.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    auto find = [&](const QString& name) { return running.find(name); };
    auto pressNamed = [&](const QString& name) { return running.press(name); };

    ASSERT_TRUE(running.selectTab("Agents")) << app.output().constData();
    ASSERT_TRUE(find("Hooks not installed")) << running.dump();
    ASSERT_TRUE(pressNamed("Install hooks…"));
    // Nothing is written before the confirmation's "Install".
    ASSERT_TRUE(find("Add Quillmere hooks to ~/.claude/settings.json?")) << running.dump();
    EXPECT_FALSE(QFile::exists(home + "/.claude/settings.json"));
    ASSERT_TRUE(pressNamed("Install"));
    ASSERT_TRUE(find("Hooks installed"));
    EXPECT_TRUE(find("Done."));
    EXPECT_TRUE(find(QStringLiteral("Server: http://127.0.0.1:%1 · token in ~/.quillmere/token").arg(port)));
    const QByteArray installed = readFile(home + "/.claude/settings.json");
    EXPECT_TRUE(installed.contains("quillmere-hook")) << installed.constData();
    // The hook's path is quoted for the shell that runs it.
    EXPECT_TRUE(installed.contains("user\\\\'s")) << installed.constData();
    EXPECT_GT(greenPixels(shoot("settings-app-installed")), 40);

    ASSERT_TRUE(pressNamed("Reinstall"));
    ASSERT_TRUE(find("Done."));
    ASSERT_TRUE(find("Hooks installed"));
    EXPECT_TRUE(readFile(home + "/.claude/settings.json").contains("quillmere-hook"));

    ASSERT_TRUE(pressNamed("Remove hooks"));
    ASSERT_TRUE(find("Hooks not installed")) << running.dump();
    EXPECT_FALSE(readFile(home + "/.claude/settings.json").contains("quillmere-hook"));
    EXPECT_LT(greenPixels(shoot("settings-app-removed")), 10);

    // A settings file that is no object: the error is shown and nothing is changed.
    QFile broken(home + "/.claude/settings.json");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("[1, 2]");
    broken.close();
    ASSERT_TRUE(pressNamed("Install hooks…"));
    ASSERT_TRUE(pressNamed("Install"));
    EXPECT_TRUE(find("~/.claude/settings.json isn't a JSON object"));
    EXPECT_EQ(readFile(home + "/.claude/settings.json"), "[1, 2]");
    ASSERT_TRUE(app.running()) << app.output().constData();
}

} // namespace

namespace {

QByteArray logOf(const RunningApp& running)
{
    return readFile(running.home() + "/.local/state/quillmere/Quillmere.log");
}

// The playground's Try buttons of the running program, pressed through the accessibility bus;
// their effects show in the program's log and in the tab's own texts.
TEST_F(SettingsApp, PlaygroundTriesRunThroughTheAccessibilityBus)
{
    RunningApp running("\"swipeDistance\": 60, \"motionBounce\": 0.9");
    const QString failure = running.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_TRUE(running.control("Swipe sensitivity: 60 pt")) << running.dump();
    ASSERT_TRUE(running.control("Bounciness: Playful"));
    ASSERT_TRUE(running.pressControl("Reset to defaults"));
    EXPECT_TRUE(running.control("Swipe sensitivity: 110 pt"));
    EXPECT_TRUE(running.control("Bounciness: Default"));

    ASSERT_TRUE(running.pressControl("10 s: Running timer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logOf(running).contains("Timer started: Playground"); }, kWaitMs));
    // The voice assistant's timer command comes back to the program's own command.
    ASSERT_TRUE(running.pressControl("Timer URL: Running timer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logOf(running).contains("Timer started: Tea"); }, kWaitMs));
    ASSERT_TRUE(running.pressControl("Revert to normal"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logOf(running).contains("Playground: reverted to normal"); }, kWaitMs));
    for (const char* each : {"Try: Computer unlocked", "Ring now: Running timer", "Lyrics demo",
                             "At max: Volume level when it changes", "Open Music", "Close the notch"})
        EXPECT_TRUE(running.control(each)) << each;
    const QImage shot = shoot("settings-playground");
    EXPECT_FALSE(shot.isNull());
    ASSERT_TRUE(running.app.running()) << running.app.output().constData();
}

} // namespace
