/*
 * Checks that one running copy of the program takes over the URLs of later launches, and how its
 * D-Bus interface answers. SingleInstance::claim decides the role: the first claimant becomes
 * Primary, a later one Forwarded, and one without a bus Standalone. Some tests use the session bus
 * and are skipped without it, others start a private bus. Where both ends of a call share the
 * test's thread, the call is asynchronous and the event loop is spun until the answer comes.
 */
#include "PrivateBus.h"
#include "ShellFixtures.h"

#include "Shell/AppBusAdaptor.h"
#include "Shell/CommandLine.h"
#include "Shell/SingleInstance.h"

#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>
#include <optional>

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
    // The name must be held before the second process starts, or that one would become the primary
    // and go on running.
    ASSERT_EQ(first.claim({}), SingleInstance::Role::Primary);

    const QStringList urls{"quillmere://open?page=files", "quillmere://Timer?minutes=1"};
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUILLMERE_BINARY), urls);
    ASSERT_TRUE(second.waitForStarted(10000));
    // The second process's call is answered by this thread's event loop, so spin it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_EQ(received, urls);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardOutput()).contains("handed over 2 URL(s)"));

    // sessionBus() is one shared connection that outlives first, so the path and the name are
    // released by hand for the next test that claims them.
    bus.unregisterObject(SingleInstance::kPath);
    bus.interface()->unregisterService(SingleInstance::kService);
}

TEST(SingleInstance, AnOverlongUrlOverTheBusIsRefusedAndTheBusStaysUsable)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    // The program's interface on a connection of its own, reached by its unique name, so the
    // other tests' claim on the well-known name is left alone.
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "quillmere-long-url-server");
    QObject host;
    auto* adaptor = new AppBusAdaptor(&host, server);
    QStringList received;
    QObject::connect(adaptor, &AppBusAdaptor::openRequested, [&](const QString& url) { received << url; });
    ASSERT_TRUE(server.registerObject(SingleInstance::kPath, &host, QDBusConnection::ExportAdaptors));

    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "quillmere-long-url");
    const auto call = [&](const QString& url) {
        QDBusMessage message = QDBusMessage::createMethodCall(server.baseService(), SingleInstance::kPath,
                                                              SingleInstance::kInterface, "OpenURL");
        message << url;
        // Server and caller live on the same thread: a blocking call would keep the server from
        // answering, so the call is asynchronous and the loop runs until the reply is in.
        QDBusPendingCall pending = caller.asyncCall(message, 30000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 30000));
        // A refusal is not a D-Bus error; the overlong URL gets a normal reply too, and its
        // refusal is seen in the log.
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    };
    const qint64 offset = Testing::logSize();
    // The part before the filler has 22 characters, so the whole URL has 1,000,022, far over the
    // 8192 allowed; the log line below names that number.
    call("quillmere://open?page=" + QString(1'000'000, 'a'));
    // The short URL goes over the same connection afterwards and has to get through, which shows
    // that the first call did not break it.
    call("quillmere://open?page=files");
    EXPECT_EQ(received, QStringList{"quillmere://open?page=files"});
    EXPECT_TRUE(Testing::logMessagesSince(offset).contains(
        "Refused a URL of 1000022 characters: a command URL has at most 8192"));

    server.unregisterObject(SingleInstance::kPath);
    QDBusConnection::disconnectFromBus("quillmere-long-url");
    QDBusConnection::disconnectFromBus("quillmere-long-url-server");
}

TEST(SingleInstance, AClaimGetsItsRoleWithoutRunningTheEventLoop)
{
    Testing::PrivateBus privateBus;
    if (!privateBus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    // Work queued on this thread before the claim, which must wait for the launch.
    QObject context;
    bool timerRan = false;
    bool queuedRan = false;
    // Both are due as soon as the event loop turns, so either flag set after the claims would show
    // that claim ran the loop.
    QTimer::singleShot(0, &context, [&] { timerRan = true; });
    QMetaObject::invokeMethod(
        &context, [&] { queuedRan = true; }, Qt::QueuedConnection);

    SingleInstance first(QDBusConnection::connectToBus(privateBus.address(), QStringLiteral("waiting-first")));
    ASSERT_EQ(first.claim({}), SingleInstance::Role::Primary);
    EXPECT_TRUE(privateBus.connection().interface()->isServiceRegistered(SingleInstance::kService).value());
    // A connection with a name of its own counts as another client on the bus, so this claim meets
    // a taken name just as a second process would.
    SingleInstance second(QDBusConnection::connectToBus(privateBus.address(), QStringLiteral("waiting-second")));
    EXPECT_EQ(second.claim({}), SingleInstance::Role::Forwarded);
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(queuedRan);

    // The event loop, once it runs, does run them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan && queuedRan; }, 5000));
    QDBusConnection::disconnectFromBus(QStringLiteral("waiting-first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("waiting-second"));
}

// Makes timer calls before and after serveIntents: early ones are held without a reply and run
// once the bridge arrives, later ones are served straight away.
TEST(SingleInstance, TimerActionsWaitForTheBridgeAndAnswerThroughIt)
{
    Testing::PrivateBus privateBus;
    if (!privateBus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    const QString name = QStringLiteral("timer-actions-instance");
    {
        SingleInstance instance(QDBusConnection::connectToBus(privateBus.address(), name));
        ASSERT_EQ(instance.claim({}), SingleInstance::Role::Primary);

        QDBusConnection caller = privateBus.connection();
        const auto call = [&](const QString& method, const QVariantList& args) {
            QDBusMessage message = QDBusMessage::createMethodCall(SingleInstance::kService, SingleInstance::kPath,
                                                                  SingleInstance::kInterface, method);
            message.setArguments(args);
            return caller.asyncCall(message);
        };
        // Calls made before the launch has installed the bridge.
        QDBusPendingReply<QString> start = call(QStringLiteral("StartTimer"), {120.0, QStringLiteral("Tea")});
        QDBusPendingReply<QString> cancel = call(QStringLiteral("CancelTimers"), {});
        // The instance takes one caller's calls in order: once this one is answered, both came.
        QDBusPendingReply<> after = call(QStringLiteral("OpenURL"), {QStringLiteral("quillmere://search")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return after.isFinished(); }, 10000));
        EXPECT_FALSE(start.isFinished()) << "held until the bridge is there";
        EXPECT_FALSE(cancel.isFinished());

        QList<std::pair<double, std::optional<QString>>> started;
        IntentBridge bridge;
        bridge.startTimer = [&](double seconds, std::optional<QString> label) {
            started.append({seconds, label});
            return true;
        };
        bridge.cancelTimers = [&] { return int(started.size()); };
        instance.serveIntents(bridge);
        ASSERT_TRUE(QTest::qWaitFor([&] { return start.isFinished() && cancel.isFinished(); }, 10000));
        EXPECT_TRUE(start.value().endsWith(" timer started.")) << start.value().toStdString();
        EXPECT_EQ(cancel.value(), "Cancelled.");
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0].first, 120.0);
        EXPECT_EQ(started[0].second, QStringLiteral("Tea"));

        // From now on calls are answered at once; an empty label is no label, and a length
        // that is no timer never reaches the store.
        QDBusPendingReply<QString> unnamed = call(QStringLiteral("StartTimer"), {60.0, QString()});
        QDBusPendingReply<QString> tooShort = call(QStringLiteral("StartTimer"), {0.5, QString()});
        // Infinity is a valid D-Bus double, so the length has to be checked on arrival. Like 0.5
        // it is answered with a sentence instead of an error.
        QDBusPendingReply<QString> endless =
            call(QStringLiteral("StartTimer"), {std::numeric_limits<double>::infinity(), QString()});
        // Waiting for the last call is enough, because one caller's calls are answered in order.
        ASSERT_TRUE(QTest::qWaitFor([&] { return endless.isFinished(); }, 10000));
        ASSERT_EQ(started.size(), 2);
        EXPECT_EQ(started[1].second, std::nullopt);
        EXPECT_EQ(tooShort.value(), "That timer is too short.");
        EXPECT_EQ(endless.value(), "That timer is too long.");
    }
    QDBusConnection::disconnectFromBus(name);
}

TEST(SingleInstance, RunsOnItsOwnWithoutABus)
{
    // No socket exists at this path, so the connection object is there but not connected.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/quillmere-bus"),
                                                               QStringLiteral("quillmere-no-bus"));
    SingleInstance instance(none);
    const qint64 offset = Testing::logSize();
    // Having no bus is no failure: the claim still gives a role, and the URL handed in changes
    // nothing about it.
    EXPECT_EQ(instance.claim({"quillmere://search"}), SingleInstance::Role::Standalone);
    EXPECT_EQ(Testing::logMessagesSince(offset),
              QStringList{"Cannot keep to one instance because there is no session bus; running on its own"});
    QDBusConnection::disconnectFromBus(QStringLiteral("quillmere-no-bus"));
}

TEST(CommandLine, HelpAndVersionAnswerAndExitWhetherOrNotAnInstanceRuns)
{
    const bool haveBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    struct Case {
        QStringList arguments;
        QString says;
    };
    // Each text only has to occur in the output, so -h needs just the start of the usage. In the
    // last case --help comes after a URL and still wins: the usage is printed and the URL is not
    // handed over.
    const Case cases[] = {
        {{"--help"}, "Usage: quillmere [--playground] [quillmere://COMMAND ...]\n"},
        {{"-h"}, "Usage: quillmere"},
        {{"--version"}, "Quillmere 0.1.0\n"},
        {{"quillmere://search", "--help"}, "quillmere://open?page=agents"},
    };
    // Runs alone first, then with an instance claimed in this process, so the two rounds differ
    // only in whether the name is taken.
    for (const bool running : {false, true}) {
        if (running && !haveBus)
            continue;
        std::unique_ptr<SingleInstance> first;
        QStringList received;
        if (running) {
            first = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
            QObject::connect(first.get(), &SingleInstance::openRequested, [&](const QString& url) { received << url; });
            ASSERT_EQ(first->claim({}), SingleInstance::Role::Primary);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE((running ? "running, " : "alone, ") + c.arguments.join(' ').toStdString());
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(QUILLMERE_BINARY), c.arguments);
            ASSERT_TRUE(process.waitForStarted(10000));
            // Spinning the loop also lets the claimed instance receive a URL, should the process
            // send one; a blocking wait would hide that from received.
            const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000);
            if (!ended) {
                // A program that launched normally instead of answering would run on, so it is
                // ended before the next case.
                process.kill();
                process.waitForFinished(5000);
            }
            EXPECT_TRUE(ended) << "it went on running";
            EXPECT_EQ(process.exitCode(), 0);
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
            EXPECT_FALSE(out.contains("handed over")) << out.toStdString();
        }
        EXPECT_TRUE(received.isEmpty()) << "nothing reaches the running instance";
        if (running) {
            QDBusConnection::sessionBus().unregisterObject(SingleInstance::kPath);
            QDBusConnection::sessionBus().interface()->unregisterService(SingleInstance::kService);
        }
    }
    // The usage lists every command.
    const QString usage = CommandLine::usage();
    for (const char* command : {"timer", "search", "listen", "open", "notchcheck", "shots", "demo", "snapshot"})
        EXPECT_TRUE(usage.contains(QStringLiteral("quillmere://") + QLatin1String(command))) << command;
    // nullopt means that there is nothing to answer and the launch goes on. The match is on whole
    // arguments, so --helpful is not taken for --help.
    EXPECT_EQ(CommandLine::answer({"quillmere", "--playground", "quillmere://search"}), std::nullopt);
    EXPECT_EQ(CommandLine::answer({"quillmere", "--helpful"}), std::nullopt);
}

} // namespace
