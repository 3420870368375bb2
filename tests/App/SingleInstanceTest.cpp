/*
 * Checks how a launch chooses between being the first instance, handing its URLs over and running
 * alone. One test claims the first role inside the test process and starts the real binary against
 * it over the session bus; the other passes in a connection whose socket path does not exist.
 */
#include "ShellFixtures.h"

#include "Shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

namespace {

TEST(SingleInstance, ALaterLaunchHandsItsUrlsToTheFirst)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());

    SingleInstance first(bus);
    QStringList received;
    QObject::connect(&first, &SingleInstance::openRequested, [&](const QString& url) { received << url; });
    ASSERT_EQ(first.claim({}), SingleInstance::Role::Primary);

    const QStringList urls{"quillmere://open?page=files", "quillmere://Timer?minutes=1"};
    QProcess second;
    // The child keeps the session bus address with the rest of the environment; only the platform
    // is changed, so that it needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUILLMERE_BINARY), urls);
    ASSERT_TRUE(second.waitForStarted(10000));
    // The second process's call is answered by this thread's event loop, so spin it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // The text on the right is built only when the check fails, so on success the output is still
    // unread for the last check.
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_EQ(received, urls);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardOutput()).contains("handed over 2 URL(s)"));

    // sessionBus() is shared by the whole process, so the object and the name would otherwise
    // outlive this test.
    bus.unregisterObject(SingleInstance::kPath);
    bus.interface()->unregisterService(SingleInstance::kService);
}

TEST(SingleInstance, RunsOnItsOwnWithoutABus)
{
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/quillmere-bus"), QStringLiteral("quillmere-no-bus"));
    SingleInstance instance(none);
    const qint64 offset = Testing::logSize();
    EXPECT_EQ(instance.claim({"quillmere://search"}), SingleInstance::Role::Standalone);
    EXPECT_EQ(Testing::logMessagesSince(offset),
        QStringList{"Cannot keep to one instance because there is no session bus; running on its own"});
    QDBusConnection::disconnectFromBus(QStringLiteral("quillmere-no-bus"));
}

} // namespace
