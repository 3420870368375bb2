// The settings window of the running application, driven the way an assistive tool drives it:
// through the accessibility bus (AT-SPI), with the agent's settings in a throwaway home.
#include "Atspi.h"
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

using Ref = Testing::AtspiRef;
using Testing::Atspi;
using Testing::Child;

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

TEST_F(SettingsApp, TheAgentsTabInstallsReinstallsAndRemovesThroughTheAccessibilityBus)
{
    QTemporaryDir root;
    // A home whose name needs quoting in a shell.
    const QString home = root.path() + "/the user's home";
    ASSERT_TRUE(QDir().mkpath(home));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_SCALE_FACTOR", "1");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // The agent server would otherwise take the default port another test may hold.
    QDir().mkpath(home + "/.config/quillmere");
    QFile defaults(home + "/.config/quillmere/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    defaults.write("{\"agentPort\": " + QByteArray::number(port) + "}");
    defaults.close();

    // A session bus of its own; it starts the accessibility bus when asked for it.
    Child bus;
    const QString address = Testing::startSessionBus(bus, env, kStartMs);
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection session = QDBusConnection::connectToBus(address, "settings-app-session");
    ASSERT_TRUE(session.isConnected());
    QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", session);
    const QDBusReply<QString> a11yAddress = launcher.call("GetAddress");
    ASSERT_TRUE(a11yAddress.isValid()) << a11yAddress.error().message().toStdString();
    QDBusConnection a11y = QDBusConnection::connectToBus(a11yAddress.value(), "settings-app-a11y");
    ASSERT_TRUE(a11y.isConnected());
    Atspi atspi(a11y);

    // "--playground" opens the window; the sidebar then picks the agents tab.
    Child app;
    ASSERT_TRUE(Testing::startUntilReady(app, QStringLiteral(QUILLMERE_APP_PATH), {"--playground"}, env, kStartMs))
        << app.output().constData();
    std::optional<Ref> quillmere;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (quillmere = atspi.application("Quillmere")).has_value(); }, kStartMs))
        << app.output().constData();
    auto find = [&](const QString& name) -> std::optional<Ref> {
        std::optional<Ref> found;
        QTest::qWaitFor([&] { return (found = atspi.find(*quillmere, name)).has_value(); }, kWaitMs);
        return found;
    };
    auto pressNamed = [&](const QString& name) {
        const std::optional<Ref> control = find(name);
        return control && atspi.press(*control);
    };

    ASSERT_TRUE(pressNamed("Agents")) << app.output().constData();
    ASSERT_TRUE(find("Hooks not installed")) << atspi.dump(*quillmere).toStdString();
    ASSERT_TRUE(pressNamed("Install hooks…"));
    // Nothing is written before the confirmation's "Install".
    ASSERT_TRUE(find("Add Quillmere hooks to ~/.claude/settings.json?")) << atspi.dump(*quillmere).toStdString();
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
    ASSERT_TRUE(find("Hooks not installed")) << atspi.dump(*quillmere).toStdString();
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
