/*
 * Checks which bus signals a DBusUnlockWatcher turns into unlocked(). The watcher takes a session
 * bus for screensavers, a system bus for logind and a clock, and a test switches one side off by
 * passing a connection that was never opened. BusStandIn objects play both the genuine services
 * and a rogue sender. Where a signal must be refused, a barrier comes before the count is checked,
 * and where it must be accepted, qWaitFor runs the event loop until the count is reached.
 */
#include "Platform/DBusUnlockWatcher.h"

#include "BusStandIn.h"
#include "FakeClock.h"
#include "LogCount.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Platform::DBusUnlockWatcher;
using Testing::BusStandIn;

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnome = QStringLiteral("org.gnome.ScreenSaver");
const QString kGnomePath = QStringLiteral("/org/gnome/ScreenSaver");
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

bool active(BusStandIn& from, const QString& path, const QString& interface, bool on)
{
    return from.send(path, interface, QStringLiteral("ActiveChanged"), {on});
}


TEST(DBusUnlockWatcher, ScreensaverUnlocksCountOnlyFromTheNameOwner)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    // The window for repeated unlocks is measured on this clock, so the test moves through it with
    // advance() and not by sleeping.
    Testing::FakeClock clock;
    BusStandIn saver(QStringLiteral("standin-screensaver")), gnome(QStringLiteral("standin-gnome"));
    BusStandIn rogue(QStringLiteral("standin-rogue"));
    ASSERT_TRUE(saver.own(kScreenSaver));
    ASSERT_TRUE(gnome.own(kGnome));

    DBusUnlockWatcher watcher(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("no-such-connection")), clock);
    QSignalSpy unlocked(&watcher, &Platform::UnlockWatcher::unlocked);
    watcher.start();
    BusStandIn::barrier({});

    // Locking is no unlock; a deactivation from anyone but the owner is refused.
    ASSERT_TRUE(active(saver, kScreenSaverPath, kScreenSaver, true));
    ASSERT_TRUE(active(rogue, kScreenSaverPath, kScreenSaver, false));
    // The rogue tries the GNOME name as well, since the two names have different owners and both
    // need the sender check.
    ASSERT_TRUE(active(rogue, kGnomePath, kGnome, false));
    BusStandIn::barrier({&saver, &rogue});
    EXPECT_EQ(unlocked.size(), 0);

    ASSERT_TRUE(active(saver, kScreenSaverPath, kScreenSaver, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unlocked.size() == 1; }, 5000));

    // The same unlock told by the GNOME name within a second counts once; later it counts.
    clock.advance(0.5);
    ASSERT_TRUE(active(gnome, kGnomePath, kGnome, false));
    BusStandIn::barrier({&gnome});
    EXPECT_EQ(unlocked.size(), 1);
    // This makes 2.5 seconds since the counted unlock, which is past the window.
    clock.advance(2);
    ASSERT_TRUE(active(gnome, kGnomePath, kGnome, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unlocked.size() == 2; }, 5000));

    // When the name changes hands, the new owner is believed and the old one no longer.
    saver.release(kScreenSaver);
    ASSERT_TRUE(rogue.own(kScreenSaver));
    BusStandIn::barrier({&saver, &rogue});
    // The clock moves past the window first, so the old owner's signal can be refused for its
    // sender and not as a repeat.
    clock.advance(2);
    ASSERT_TRUE(active(saver, kScreenSaverPath, kScreenSaver, false));
    BusStandIn::barrier({&saver});
    EXPECT_EQ(unlocked.size(), 2);
    // The clock has not moved since the refused signal. This one counts only if a refused signal
    // leaves the window alone.
    ASSERT_TRUE(active(rogue, kScreenSaverPath, kScreenSaver, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unlocked.size() == 3; }, 5000));
}

TEST(DBusUnlockWatcher, LogindUnlockOfOurSession)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    // With a session id from the runner's environment the watcher might not need to ask. The test
    // is about the GetSessionByPID call.
    qunsetenv("XDG_SESSION_ID");
    Testing::FakeClock clock;
    BusStandIn logind(QStringLiteral("standin-logind")), rogue(QStringLiteral("standin-rogue"));
    // Zero stands for not asked yet, as no ordinary process has that id. The handler fills it in
    // while the event loop runs.
    uint askedPid = 0;
    logind.onCall(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                  QStringLiteral("GetSessionByPID"), [&](const QDBusMessage& call) {
                      askedPid = call.arguments().value(0).toUInt();
                      return QVariantList{QVariant::fromValue(QDBusObjectPath(kSessionPath))};
                  });
    ASSERT_TRUE(logind.own(kLogin));

    // The stand-in "system bus" is the test's session bus.
    DBusUnlockWatcher watcher(QDBusConnection(QStringLiteral("no-such-connection")), QDBusConnection::sessionBus(), clock);
    QSignalSpy unlocked(&watcher, &Platform::UnlockWatcher::unlocked);
    watcher.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return askedPid != 0; }, 5000));
    EXPECT_EQ(askedPid, uint(::getpid()));
    BusStandIn::barrier({&logind});

    const QString session = QStringLiteral("org.freedesktop.login1.Session");
    // Two near misses: the right path from the wrong sender, then the right sender with another
    // session's path.
    ASSERT_TRUE(rogue.send(kSessionPath, session, QStringLiteral("Unlock"), {}));
    ASSERT_TRUE(logind.send(QStringLiteral("/org/freedesktop/login1/session/c8"), session, QStringLiteral("Unlock"), {}));
    BusStandIn::barrier({&logind, &rogue});
    EXPECT_EQ(unlocked.size(), 0);
    ASSERT_TRUE(logind.send(kSessionPath, session, QStringLiteral("Unlock"), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unlocked.size() == 1; }, 5000));
}

// The first half needs no bus, so the check for one comes in the middle and returns instead of
// skipping, which keeps the results so far.
TEST(DBusUnlockWatcher, MissingBusesAndServicesAreSaidOnce)
{
    Testing::FakeClock clock;
    const int session = Testing::logCount("unlocks from the screensaver because there is no session bus");
    const int system = Testing::logCount("unlocks from logind because there is no system bus");
    DBusUnlockWatcher watcher(QDBusConnection(QStringLiteral("no-such-connection")),
                              QDBusConnection(QStringLiteral("no-such-connection")), clock);
    watcher.start();
    watcher.start();
    EXPECT_EQ(Testing::logCount("unlocks from the screensaver because there is no session bus"), session + 1);
    EXPECT_EQ(Testing::logCount("unlocks from logind because there is no system bus"), system + 1);

    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const int none = Testing::logCount("unlocks from the screensaver because none is running");
    DBusUnlockWatcher alone(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("no-such-connection")), clock);
    alone.start();
    // Whether a screensaver runs is known only after the bus has answered, hence the wait. The
    // test needs a session bus on which no screensaver name is owned.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Testing::logCount("unlocks from the screensaver because none is running") == none + 1; }, 5000));
}

} // namespace
