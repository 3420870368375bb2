/*
 * Tests the tray item as a desktop panel sees it, over a private D-Bus. BusStandIn plays the
 * watcher that items register with, and also makes the panel's calls: it reads the icon and the
 * menu, announces that the menu will be shown and sends clicks. StatusItem holds the icon, the
 * rows and the signals, and StatusNotifierItem exports them on the bus. Both sides live in this
 * process, so every call has to be waited for with the event loop running.
 */
#include "BusStandIn.h"
#include "PrivateBus.h"

#include "Platform/StatusItem.h"
#include "Platform/StatusNotifierItem.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

using Platform::StatusMenuRow;

constexpr auto kWatcher = "org.kde.StatusNotifierWatcher";

// A call from the watcher's side, waited for while the item's side keeps running.
QDBusMessage call(QDBusConnection& bus, const QString& service, const char* path, const char* interface,
                  const char* member, const QVariantList& args)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, QLatin1String(path), QLatin1String(interface), QLatin1String(member));
    message.setArguments(args);
    // A blocking call would stop the thread that has to answer it, and would end in a timeout.
    QDBusPendingCall pending = bus.asyncCall(message);
    QTest::qWaitFor([&] { return pending.isFinished(); }, 5000);
    // If the five seconds pass without an answer this is an invalid message, so the callers'
    // checks for a reply fail.
    return pending.reply();
}

// A menu node read off the wire as "title|enabled" or "-", children in order.
QStringList readLayout(const QDBusArgument& arg, int& id)
{
    QStringList out;
    QVariantMap properties;
    // The fields have to be read in the order of the signature (ia{sv}av): the id, the properties,
    // then the children.
    arg.beginStructure();
    arg >> id >> properties;
    // Id 0 is the root. It has no row of its own and adds only its children.
    if (id != 0) {
        if (properties.value("type").toString() == "separator")
            out << "-";
        else
            out << properties.value("label").toString() + "|"
                    + (properties.value("enabled", true).toBool() ? "on" : "off");
    }
    arg.beginArray();
    while (!arg.atEnd()) {
        // Each child is wrapped in a variant of its own, so it is unpacked before the function
        // calls itself on it. Rows of submenus would follow their parent in the same flat list.
        QDBusVariant child;
        arg >> child;
        int childId = 0;
        out << readLayout(child.variant().value<QDBusArgument>(), childId);
    }
    arg.endArray();
    arg.endStructure();
    return out;
}

class StatusNotifier : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        QPixmap red(16, 16);
        // One flat colour makes the bytes of the first pixel known in advance.
        red.fill(Qt::red);
        item.setIcon(QIcon(red));
        item.setToolTip("Quillmere");
        item.setRows({{"open", "Open Notch", {}, true, false},
                      StatusMenuRow::divider(),
                      {"updates", "Check for Updates…", {}, false, false},
                      {"quit", "Quit Quillmere", "Ctrl+Q", true, false}});
        // Records the name each item registers with. The empty list is sent back as a plain reply
        // without values, which tells the item that it succeeded.
        watcher.onCall("/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem", [this](const QDBusMessage& m) {
            registered << m.arguments().value(0).toString();
            return QVariantList{};
        });
    }

    // Declared first because the watcher connects to its address.
    Testing::PrivateBus bus;
    Testing::BusStandIn watcher{"sni-watcher", bus.address()};
    QStringList registered;
    Platform::StatusItem item;
};

TEST_F(StatusNotifier, ExportsTheItemAndTheMenuToTheWatcher)
{
    // The watcher's name is taken before the item starts, so this covers the case of a panel that
    // is already running.
    ASSERT_TRUE(watcher.own(kWatcher));
    Platform::StatusNotifierItem sni(item, bus.connection());
    QString why;
    ASSERT_TRUE(sni.start(&why)) << why.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sni.isRegistered(); }, 5000));
    // Comparing the whole list also shows that the item registered only once.
    EXPECT_EQ(registered, QStringList{sni.serviceName()});

    // The icon: ARGB32 in network byte order, so opaque red is ff ff 00 00.
    const QDBusMessage icon =
        call(watcher.bus(), sni.serviceName(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
             {"org.kde.StatusNotifierItem", "IconPixmap"});
    ASSERT_EQ(icon.type(), QDBusMessage::ReplyMessage) << icon.errorMessage().toStdString();
    const QDBusArgument pixmaps = icon.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    // An array of pictures, each with width, height and raw bytes. The reads below follow that
    // order and take the first picture.
    EXPECT_EQ(pixmaps.currentSignature(), "a(iiay)");
    pixmaps.beginArray();
    ASSERT_FALSE(pixmaps.atEnd());
    int width = 0, height = 0;
    QByteArray data;
    pixmaps.beginStructure();
    pixmaps >> width >> height >> data;
    pixmaps.endStructure();
    EXPECT_GT(width, 0);
    // Four bytes for each pixel and no padding at the end of a row.
    EXPECT_EQ(data.size(), width * height * 4);
    EXPECT_EQ(data.left(4).toHex(), "ffff0000");

    const QDBusMessage menuPath =
        call(watcher.bus(), sni.serviceName(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
             {"org.kde.StatusNotifierItem", "Menu"});
    EXPECT_EQ(menuPath.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path(),
              "/MenuBar");

    // Asks for the tree from the root (0), to any depth (-1), with all properties (the empty
    // list).
    const QDBusMessage layout = call(watcher.bus(), sni.serviceName(), "/MenuBar", "com.canonical.dbusmenu",
                                     "GetLayout", {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    ASSERT_EQ(layout.signature(), "u(ia{sv}av)");
    int root = -1;
    // The reply starts with a revision number, so the tree is the second value. The row order is
    // the one set in SetUp, with the divider as "-".
    EXPECT_EQ(readLayout(layout.arguments().value(1).value<QDBusArgument>(), root),
              (QStringList{"Open Notch|on", "-", "Check for Updates…|off", "Quit Quillmere|on"}));
    EXPECT_EQ(root, 0);

    // The panel asks before it shows; a title changed then is sent as an update.
    QObject::connect(&item, &Platform::StatusItem::aboutToShowMenu, &item,
                     [this] { item.setTitle("open", "Open the Notch"); });
    const QDBusMessage shown =
        call(watcher.bus(), sni.serviceName(), "/MenuBar", "com.canonical.dbusmenu", "AboutToShow", {0});
    // True tells the panel that the menu has changed and has to be read again before it is shown.
    EXPECT_EQ(shown.arguments().value(0).toBool(), true);
    // Ids count the rows from 1, the divider included: 1 is open, 2 the divider, 3 updates and 4
    // quit.
    EXPECT_EQ(call(watcher.bus(), sni.serviceName(), "/MenuBar", "com.canonical.dbusmenu", "GetProperty", {1, "label"})
                  .arguments()
                  .value(0)
                  .value<QDBusVariant>()
                  .variant()
                  .toString(),
              "Open the Notch");

    // A click on a row runs it; one on the disabled row does nothing.
    QSignalSpy chosen(&item, &Platform::StatusItem::chosen);
    // The disabled row 3 is clicked first. If it counted, "updates" would be the first choice
    // reported instead of "quit".
    for (int id : {3, 4})
        call(watcher.bus(), sni.serviceName(), "/MenuBar", "com.canonical.dbusmenu", "Event",
             {id, "clicked", QVariant::fromValue(QDBusVariant(QString())), 0u});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }, 5000));
    // Leaves time for a second, unwanted choice to arrive before counting.
    QTest::qWait(50);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "quit");

    // Losing the watcher is followed.
    watcher.release(kWatcher);
    // The item notices by itself that the name has lost its owner; nothing is called on it here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sni.isRegistered(); }, 5000));
}

TEST_F(StatusNotifier, RegistersWhenAWatcherAppearsLater)
{
    Platform::StatusNotifierItem sni(item, bus.connection());
    QString why;
    // Starting succeeds without a watcher: the item is exported and waits, and isRegistered()
    // tells whether a panel knows of it.
    ASSERT_TRUE(sni.start(&why)) << why.toStdString();
    // Lets the event loop run for a moment, so that a wrong registration would have had time to
    // happen.
    QTest::qWait(100);
    EXPECT_FALSE(sni.isRegistered());
    EXPECT_FALSE(Platform::StatusNotifierItem::watcherPresent(bus.connection()));

    ASSERT_TRUE(watcher.own(kWatcher));
    // start() is not called again. The item sees the watcher's name appear and registers itself,
    // once, as the list below shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sni.isRegistered(); }, 5000));
    EXPECT_EQ(registered, QStringList{sni.serviceName()});
}

} // namespace
