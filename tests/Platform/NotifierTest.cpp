#include "Platform/DBusNotifier.h"

#include "BusStandIn.h"
#include "LogCount.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::DBusNotifier;
using Platform::Notification;
using Platform::Notifier;
using Testing::BusStandIn;

const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One recorded Notify call. The fields stand in the order of the call's eight arguments, and the
// handler fills them by position, so reordering them would mix up the values.
struct NotifyCall {
    QString app;
    uint replaces = 0;
    QString icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// A notification server on the private bus: it numbers what it shows from 41 on (keeping the
// number of a notification it replaces) and says when one is closed.
struct StandInServer {
    // The handlers capture this and write to the lists below, so the server must stay where it was
    // built for as long as the bus can call it.
    explicit StandInServer(const QStringList& capabilities) : bus(QStringLiteral("standin-notifications"))
    {
        bus.onCall(kPath, kName, QStringLiteral("GetCapabilities"),
                   [capabilities](const QDBusMessage&) { return QVariantList{capabilities}; });
        bus.onCall(kPath, kName, QStringLiteral("Notify"), [this](const QDBusMessage& message) {
            const QVariantList a = message.arguments();
            NotifyCall c{a.at(0).toString(), a.at(1).toUInt(), a.at(2).toString(), a.at(3).toString(),
                         a.at(4).toString(), a.at(5).toStringList(), qdbus_cast<QVariantMap>(a.at(6)), a.at(7).toInt()};
            notified.append(c);
            // The first post gets 41 and moves nextId to 42. A post with replaces 41 gets 41 again
            // and leaves nextId alone, so the next new notification is 42.
            return QVariantList{c.replaces ? c.replaces : nextId++};
        });
        bus.onCall(kPath, kName, QStringLiteral("CloseNotification"), [this](const QDBusMessage& message) {
            closedIds.append(message.arguments().value(0).toUInt());
            // The signal is sent from inside the handler, so it goes out before the reply to
            // CloseNotification does.
            bus.send(kPath, kName, QStringLiteral("NotificationClosed"), {closedIds.last(), 3u});
            return QVariantList{};
        });
    }

    BusStandIn bus;
    uint nextId = 41;
    QList<NotifyCall> notified;
    QList<uint> closedIds;
};

// Tells only that a bus address is set in the environment, not that a bus answers there.
bool haveBus()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

TEST(DBusNotifier, ShowsReplacesAndWithdrawsThroughTheServer)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus";
    // With body-markup on the list the body has to arrive escaped; the next test leaves it out and
    // expects plain text.
    StandInServer server({QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")});
    ASSERT_TRUE(server.bus.own(kName));
    // A second connection that does not own the service name, used below to send signals the
    // notifier must ignore.
    BusStandIn rogue(QStringLiteral("standin-rogue"));

    DBusNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy closed(&notifier, &Notifier::closed);
    QSignalSpy actions(&notifier, &Notifier::actionInvoked);

    Notification done{QStringLiteral("id-1"), QStringLiteral("Timer done"), QStringLiteral("Tea <b>&</b>"), {}, true,
                      {{QStringLiteral("default"), QStringLiteral("Open")}}};
    notifier.post(done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notified.size() == 1; }, 5000));
    const NotifyCall first = server.notified.at(0);
    EXPECT_EQ(first.app, "Quillmere");
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.summary, "Timer done");
    // The server reads markup, so a label from outside is escaped rather than styled.
    EXPECT_EQ(first.body, "Tea &lt;b&gt;&amp;&lt;/b&gt;");
    EXPECT_EQ(first.actions, QStringList({"default", "Open"}));
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "quillmere");
    EXPECT_EQ(first.hints.value("urgency").toInt(), 1);
    EXPECT_FALSE(first.hints.contains("suppress-sound"));
    EXPECT_EQ(first.timeout, -1);

    // The same id again replaces what is shown.
    BusStandIn::barrier({&server.bus});
    done.sound = false;
    notifier.post(done);
    // The list grows inside the handler, before the reply carrying the number is sent. Its size
    // therefore does not show that the notifier knows the number yet, which matters for whatever
    // follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notified.size() == 2; }, 5000));
    EXPECT_EQ(server.notified.at(1).replaces, 41u);
    EXPECT_EQ(server.notified.at(1).hints.value("suppress-sound").toBool(), true);
    BusStandIn::barrier({&server.bus});

    // Only the server that showed it speaks for it.
    ASSERT_TRUE(rogue.send(kPath, kName, QStringLiteral("ActionInvoked"), {41u, QStringLiteral("default")}));
    // Both forged signals carry the live number 41, so the sender is the only thing that sets them
    // apart from real ones.
    ASSERT_TRUE(rogue.send(kPath, kName, QStringLiteral("NotificationClosed"), {41u, 2u}));
    BusStandIn::barrier({&rogue});
    // A signal that must not come cannot be waited for, so the zero counts are read only after the
    // barrier.
    EXPECT_EQ(actions.size(), 0);
    EXPECT_EQ(closed.size(), 0);
    ASSERT_TRUE(server.bus.send(kPath, kName, QStringLiteral("ActionInvoked"), {41u, QStringLiteral("default")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions.size() == 1; }, 5000));
    // The server spoke of 41; the listener gets the id that was posted.
    EXPECT_EQ(actions.at(0).at(0).toString(), "id-1");
    EXPECT_EQ(actions.at(0).at(1).toString(), "default");

    // Withdrawing closes it on the server; that close is ours, not news.
    notifier.remove(QStringLiteral("id-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closedIds.size() == 1; }, 5000));
    // The replacement kept the number 41, so one close call is enough for both posts of id-1.
    EXPECT_EQ(server.closedIds.at(0), 41u);
    BusStandIn::barrier({&server.bus});
    EXPECT_EQ(closed.size(), 0);
    notifier.remove(QStringLiteral("id-1"));

    // One the user dismisses is reported, and a later post of that id is a new one.
    notifier.post({QStringLiteral("id-2"), QStringLiteral("Timer done"), QStringLiteral("Eggs"), {}, true, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notified.size() == 3; }, 5000));
    BusStandIn::barrier({&server.bus});
    // id-2 has the number 42 because replacing id-1 used up no new one.
    ASSERT_TRUE(server.bus.send(kPath, kName, QStringLiteral("NotificationClosed"), {42u, 2u}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }, 5000));
    EXPECT_EQ(closed.at(0).at(0).toString(), "id-2");
    EXPECT_EQ(closed.at(0).at(1).value<Notifier::CloseReason>(), Notifier::CloseReason::Dismissed);
    notifier.post({QStringLiteral("id-2"), QStringLiteral("Timer done"), QStringLiteral("Eggs"), {}, true, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notified.size() == 4; }, 5000));
    // If the notifier still remembered 42 after the dismissal, it would ask here to replace a
    // notification that is gone.
    EXPECT_EQ(server.notified.at(3).replaces, 0u);
}

TEST(DBusNotifier, WithdrawnOnTheWayAndPlainBodies)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus";
    StandInServer server({QStringLiteral("body")});
    ASSERT_TRUE(server.bus.own(kName));
    DBusNotifier notifier(QDBusConnection::sessionBus());

    // Withdrawn before anything was sent: nothing reaches the server.
    notifier.post({QStringLiteral("gone"), QStringLiteral("never"), {}, {}, true, {}});
    // No event loop runs between the post and this call. Had the post gone out all the same, its
    // summary "never" would be the first entry recorded below.
    notifier.remove(QStringLiteral("gone"));
    notifier.post({QStringLiteral("first"), QStringLiteral("Timer done"), QStringLiteral("a < b"), {}, true, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notified.size() == 1; }, 5000));
    EXPECT_EQ(server.notified.at(0).summary, "Timer done");
    // A server without markup shows the text as it is.
    EXPECT_EQ(server.notified.at(0).body, "a < b");

    // Withdrawn while on its way: closed as soon as the server has numbered it.
    notifier.post({QStringLiteral("t"), QStringLiteral("Timer done"), {}, {}, true, {}});
    notifier.remove(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closedIds.size() == 1; }, 5000));
    ASSERT_EQ(server.notified.size(), 2);
    // "first" took 41, so 42 belongs to "t". The size of 2 above shows that "t" did reach the
    // server, unlike "gone", and was closed afterwards.
    EXPECT_EQ(server.closedIds.at(0), 42u);

    // Posted twice before the first answer: the second replaces the first.
    notifier.post({QStringLiteral("u"), QStringLiteral("one"), {}, {}, true, {}});
    notifier.post({QStringLiteral("u"), QStringLiteral("two"), {}, {}, true, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notified.size() == 4; }, 5000));
    EXPECT_EQ(server.notified.at(3).summary, "two");
    // "one" is the third new notification and gets 43. "two" can name that number only once the
    // answer to "one" has arrived, so it has to be held back until then.
    EXPECT_EQ(server.notified.at(3).replaces, 43u);
}

TEST(DBusNotifier, WithoutAServerOrPermissionItSaysSoOnce)
{
    // Counts are taken as a difference from here, so lines logged by earlier tests do not matter.
    const int noBus = Testing::logCount("Cannot show notifications because there is no session bus");
    DBusNotifier offline(QDBusConnection(QStringLiteral("no-such-connection")));
    offline.post({QStringLiteral("x"), QStringLiteral("Timer done"), {}, {}, true, {}});
    offline.post({QStringLiteral("y"), QStringLiteral("Timer done"), {}, {}, true, {}});
    offline.remove(QStringLiteral("x"));
    EXPECT_EQ(Testing::logCount("Cannot show notifications because there is no session bus"), noBus + 1);

    const int asked = Testing::logCount("Linux asks no permission");
    offline.requestAuthorization();
    offline.requestAuthorization();
    EXPECT_EQ(Testing::logCount("Linux asks no permission"), asked + 1);

    if (!haveBus())
        return;
    // The bus would start such a service on demand, and then the line about a missing service
    // would not be logged.
    if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(kName))
        GTEST_SKIP() << "a notification server can be started on this bus";
    const int none = Testing::logCount("Cannot show notifications because no notification service is running");
    DBusNotifier notifier(QDBusConnection::sessionBus());
    notifier.post({QStringLiteral("x"), QStringLiteral("Timer done"), {}, {}, true, {}});
    // The line is awaited because the lack of a server shows only once the bus has answered.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Testing::logCount("Cannot show notifications because no notification service is running") == none + 1; },
        5000));
    notifier.post({QStringLiteral("y"), QStringLiteral("Timer done"), {}, {}, true, {}});
    notifier.remove(QStringLiteral("y"));
    BusStandIn::barrier({});
    EXPECT_EQ(Testing::logCount("Cannot show notifications because no notification service is running"), none + 1);
}

} // namespace
