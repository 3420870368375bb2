// The running application against a stand-in notification server on a bus of the test's
// own: the timer actions answered over the bus, and a timer that rings in the notch, notifies,
// and withdraws its notification when the ringing is stopped.

#include "AppRun.h"
#include "BusStandIn.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using Testing::BusStandIn;
using Testing::PrivateBus;

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

struct NotifyCall {
    QString summary;
    QString body;
};

// A notification server that shows everything it is sent, numbered from 7 on.
struct StandInServer {
    explicit StandInServer(const QString& address) : bus(QStringLiteral("timers-standin"), address)
    {
        bus.onCall(kNotificationsPath, kNotifications, QStringLiteral("GetCapabilities"), [](const QDBusMessage&) {
            return QVariantList{QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}};
        });
        bus.onCall(kNotificationsPath, kNotifications, QStringLiteral("Notify"), [this](const QDBusMessage& message) {
            const QVariantList a = message.arguments();
            notified.append(NotifyCall{a.value(3).toString(), a.value(4).toString()});
            return QVariantList{nextId++};
        });
        bus.onCall(kNotificationsPath, kNotifications, QStringLiteral("CloseNotification"),
                   [this](const QDBusMessage& message) {
                       closedIds.append(message.arguments().value(0).toUInt());
                       bus.send(kNotificationsPath, kNotifications, QStringLiteral("NotificationClosed"),
                                {closedIds.last(), 3u});
                       return QVariantList{};
                   });
    }

    BusStandIn bus;
    uint nextId = 7;
    QList<NotifyCall> notified;
    QList<uint> closedIds;
};

/// The application, stopped by its own pid when the test ends.
class App {
public:
    explicit App(const QString& busAddress) : m_env(m_home.environment())
    {
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        // The spelled-out lengths are English.
        m_env.insert("LANG", "en_US.UTF-8");
        m_env.remove("LC_ALL");
        m_env.remove("LC_MESSAGES");
        m_child.process().setProcessChannelMode(QProcess::MergedChannels);
        m_child.start(QStringLiteral(QUILLMERE_APP_PATH), {}, m_env);
    }

    bool running() const { return m_child.running(); }
    const QByteArray& output() { return m_child.output(); }
    const QProcessEnvironment& environment() const { return m_env; }

private:
    Testing::AppHome m_home;
    QProcessEnvironment m_env;
    Testing::Child m_child;
};

/// Runs `gdbus call` on the app's bus while this process keeps serving its stand-in; its output.
QString gdbus(const App& app, const QStringList& method)
{
    QProcess call;
    call.setProcessEnvironment(app.environment());
    call.start(QStringLiteral("gdbus"),
               QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                           QStringLiteral("org.quillmere.Quillmere"), QStringLiteral("--object-path"),
                           QStringLiteral("/org/quillmere/Quillmere"), QStringLiteral("--method")}
                   + method);
    if (!QTest::qWaitFor([&] { return call.state() == QProcess::NotRunning; }, kWaitMs))
        return QStringLiteral("<no answer>");
    return QString::fromUtf8(call.readAllStandardOutput() + call.readAllStandardError()).trimmed();
}

QImage shoot(const QString& name)
{
    return Testing::shootScreen(QStringLiteral(QUILLMERE_SHOTS_DIR), name);
}

// Pixels of the timer's orange in the top of the screen, where the notch opens.
int orangeAtTop(const QImage& shot)
{
    int n = 0;
    for (int y = 0; y < qMin(shot.height(), 400); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > 150 && c.green() > 60 && c.green() < c.red() * 0.7 && c.blue() < 40 ? 1 : 0;
        }
    return n;
}

// The centre of the stop button: a disc of the chip grey (white at 0.12 over black) in the top
// of the screen, the only control of that colour on the ringing face.
std::optional<QPoint> stopButton(const QImage& shot)
{
    long long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < qMin(shot.height(), 400); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() >= 27 && c.red() <= 35 && c.green() == c.red() && c.blue() == c.red()) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    // A 52 px disc covers about 2100 px, less its glyph.
    if (count < 1000)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

class TimersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
    }

    // Starts the app; waits until it is ready.
    void launch()
    {
        app.emplace(bus.address());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return app->output().contains("Quillmere ready") || !app->running(); }, kStartMs))
            << app->output().constData();
        ASSERT_TRUE(app->running()) << app->output().constData();
    }

    PrivateBus bus;
    std::optional<StandInServer> server;
    std::optional<App> app;
};

TEST_F(TimersEndToEnd, TheActionsAnswerOverTheBus)
{
    launch();
    const QString iface = QStringLiteral("org.quillmere.Quillmere.");
    EXPECT_EQ(gdbus(*app, {iface + "StartTimer", "0.5", ""}), "('That timer is too short.',)");
    EXPECT_EQ(gdbus(*app, {iface + "StartTimer", "5400", "Tea"}), "('1 hour, 30 minutes timer started.',)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->output().contains("Timer started: Tea"); }, kWaitMs));
    EXPECT_EQ(gdbus(*app, {iface + "CancelTimers"}), "('Cancelled.',)");
    EXPECT_EQ(gdbus(*app, {iface + "CancelTimers"}), "('No timers are running.',)");

    // The timer command starts a 2-minute timer named Tea and opens the timers page on it.
    EXPECT_EQ(gdbus(*app, {iface + "OpenURL", "quillmere://timer?minutes=2&label=Tea"}), "()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->output().count("Timer started: Tea") == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return orangeAtTop(shoot(QStringLiteral("timers-url"))) > 300; }, kWaitMs))
        << "no running face on screen";
    EXPECT_EQ(gdbus(*app, {iface + "CancelTimers"}), "('Cancelled.',)");
    // A bad length only logs.
    EXPECT_EQ(gdbus(*app, {iface + "OpenURL", "quillmere://timer?minutes=abc"}), "()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->output().contains("Cannot start the timer"); }, kWaitMs));
    EXPECT_EQ(gdbus(*app, {iface + "CancelTimers"}), "('No timers are running.',)");
}

TEST_F(TimersEndToEnd, ATimerRingsInTheNotchNotifiesAndStopsByAClick)
{
    server.emplace(bus.address());
    ASSERT_TRUE(server->bus.isConnected());
    ASSERT_TRUE(server->bus.own(kNotifications));
    launch();

    EXPECT_EQ(gdbus(*app, {"org.quillmere.Quillmere.StartTimer", "1", "Tea & <b>cake</b>"}),
              "('1 second timer started.',)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->notified.isEmpty(); }, kWaitMs)) << app->output().constData();
    ASSERT_EQ(server->notified.size(), 1);
    EXPECT_EQ(server->notified[0].summary, "Timer done");
    // The server reads markup, so the label arrives escaped and shows as typed.
    EXPECT_EQ(server->notified[0].body, "Tea &amp; &lt;b&gt;cake&lt;/b&gt;");
    EXPECT_TRUE(app->output().contains("Timer done: Tea & <b>cake</b>"));

    // The notch opens on the ringing face: its label in the timer's orange.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = shoot(QStringLiteral("timers-ringing"));
            return orangeAtTop(shot) > 300 && stopButton(shot);
        },
        kWaitMs))
        << "no ringing face on screen";

    const QPoint stop = *stopButton(shot);
    QProcess click;
    click.start("xdotool", {"mousemove", QString::number(stop.x()), QString::number(stop.y()), "click", "1"});
    ASSERT_TRUE(click.waitForFinished(kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->closedIds.isEmpty(); }, kWaitMs)) << app->output().constData();
    EXPECT_EQ(server->closedIds, QList<uint>{7u});
    EXPECT_EQ(server->notified.size(), 1);
    shoot(QStringLiteral("timers-stopped"));
}

} // namespace
