/*
 * Checks where Platform::ReduceMotion gets its answer: from an environment variable, from the
 * desktop's settings portal on D-Bus, or, with neither, a plain off. The portal test plays the
 * portal itself on a second session bus connection, so the object under test reaches it over the
 * bus like any other client. The fake object and its service name are registered before the motion
 * object is built, and the test then waits for the first read and for a change signal.
 */
#include "Platform/ReduceMotion.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::ReduceMotion;

// Sets the variable for one scope, or removes it when given null. The destructor leaves it unset,
// whatever it held before.
class EnvGuard {
public:
    explicit EnvGuard(const char* value)
    {
        if (value)
            qputenv("QUILLMERE_REDUCE_MOTION", value);
        else
            qunsetenv("QUILLMERE_REDUCE_MOTION");
    }
    ~EnvGuard() { qunsetenv("QUILLMERE_REDUCE_MOTION"); }
};

TEST(ReduceMotion, EnvironmentOverrideAndNoPortal)
{
    struct Case {
        const char* env;
        bool expected;
    };
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{nullptr, false}, Case{"yes", false}}) {
        EnvGuard env(c.env);
        // No connection of this name was opened, so no portal can answer and the variable alone
        // decides. Of the values listed only "1" turns the setting on; "yes" counts as off.
        ReduceMotion motion{QDBusConnection(QStringLiteral("no-such-connection"))};
        EXPECT_EQ(motion.isActive(), c.expected) << (c.env ? c.env : "unset");
        EXPECT_FALSE(motion.portalSeen());
    }
}

// A settings portal with just the two keys that matter.
class FakeSettings : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeSettings(QObject* parent) : QDBusAbstractAdaptor(parent) { }
    // The portal speaks of animations being enabled, the opposite of reduced motion. Starting with
    // false makes the first read give an active state, which differs from the default and so
    // proves that the answer arrived.
    bool animations = false;

public slots:
    // The known key is answered with a variant inside a variant, as the portal's Read method does.
    QDBusVariant Read(const QString& group, const QString& key, QDBusMessage message)
    {
        if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
        // A delayed reply stops Qt from sending the return value, so the error sent by hand is the
        // only answer and the empty result below is ignored.
        message.setDelayedReply(true);
        QDBusConnection(QStringLiteral("fake-portal"))
            .send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                           QStringLiteral("none")));
        return {};
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

TEST(ReduceMotion, FollowsThePortal)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    EnvGuard env(nullptr);
    QDBusConnection portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(portalBus.isConnected());
    QObject portal;
    // The adaptor has to be a child of the registered object, since ExportAdaptors exposes the
    // adaptors found there. The parent also deletes it.
    auto* settings = new FakeSettings(&portal);
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAdaptors));
    if (!portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        GTEST_SKIP() << "a real portal owns the name on this bus";

    ReduceMotion motion{QDBusConnection::sessionBus()};
    EXPECT_TRUE(QTest::qWaitFor([&] { return motion.portalSeen(); }, 5000));
    EXPECT_TRUE(motion.isActive());

    // Changed before the signal goes out, so that a fresh read would agree with it.
    settings->animations = true;
    QDBusMessage changed =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    changed << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
            << QVariant::fromValue(QDBusVariant(true));
    portalBus.send(changed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !motion.isActive(); }, 5000));

    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

} // namespace

#include "ReduceMotionTest.moc"
