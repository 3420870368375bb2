#pragma once

// The accessibility bus (AT-SPI) of a session, driven the way an assistive tool drives an
// application: find a control by its name and run its action.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace Testing {

// One accessible object on the bus: the application's bus name and the object's path.
struct AtspiRef {
    QString service;
    QDBusObjectPath path;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const AtspiRef& ref)
{
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, AtspiRef& ref)
{
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

} // namespace Testing

Q_DECLARE_METATYPE(Testing::AtspiRef)
Q_DECLARE_METATYPE(QList<Testing::AtspiRef>)

namespace Testing {

/// The accessibility bus of a session and the objects of one application on it.
class Atspi {
public:
    explicit Atspi(const QDBusConnection& bus) : m_bus(bus)
    {
        qDBusRegisterMetaType<AtspiRef>();
        qDBusRegisterMetaType<QList<AtspiRef>>();
    }

    QList<AtspiRef> children(const AtspiRef& ref) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.a11y.atspi.Accessible", "GetChildren");
        const QDBusReply<QList<AtspiRef>> reply = m_bus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QList<AtspiRef>();
    }

    QString name(const AtspiRef& ref) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.freedesktop.DBus.Properties", "Get");
        call << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = m_bus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }

    /// Shown on screen: the SHOWING (25) and VISIBLE (30) states.
    bool showing(const AtspiRef& ref) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.a11y.atspi.Accessible", "GetState");
        const QDBusReply<QList<uint>> reply = m_bus.call(call, QDBus::Block, 5000);
        if (!reply.isValid() || reply.value().isEmpty())
            return false;
        const uint low = reply.value().first();
        return (low & (1u << 25)) && (low & (1u << 30));
    }

    /// The application registered under `appName`, if it is on the bus.
    std::optional<AtspiRef> application(const QString& appName) const
    {
        const AtspiRef root{QStringLiteral("org.a11y.atspi.Registry"),
                            QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
        for (const AtspiRef& app : children(root)) {
            if (name(app) == appName)
                return app;
        }
        return std::nullopt;
    }

    /// The first shown object below `from` whose name is `wanted`.
    std::optional<AtspiRef> find(const AtspiRef& from, const QString& wanted) const
    {
        QList<AtspiRef> queue{from};
        for (int visited = 0; !queue.isEmpty() && visited < 4000; ++visited) {
            const AtspiRef ref = queue.takeFirst();
            if (name(ref) == wanted && showing(ref))
                return ref;
            queue += children(ref);
        }
        return std::nullopt;
    }

    /// Every object's name and shown state, for a failure message.
    QString dump(const AtspiRef& from) const
    {
        QString out;
        QList<QPair<AtspiRef, int>> stack{{from, 0}};
        for (int visited = 0; !stack.isEmpty() && visited < 600; ++visited) {
            const auto [ref, depth] = stack.takeLast();
            out += QString(depth * 2, ' ') + name(ref) + (showing(ref) ? "" : " (hidden)") + "\n";
            const QList<AtspiRef> kids = children(ref);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.append({*it, depth + 1});
        }
        return out;
    }

    /// Runs the object's press action, else its toggle action; whether one ran.
    bool press(const AtspiRef& ref) const
    {
        QStringList actions;
        for (int index = 0; index < 8; ++index) {
            QDBusMessage ask =
                QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.a11y.atspi.Action", "GetName");
            ask << index;
            const QDBusReply<QString> action = m_bus.call(ask, QDBus::Block, 5000);
            if (!action.isValid() || action.value().isEmpty())
                break;
            actions << action.value().toLower();
        }
        int index = int(actions.indexOf("press"));
        if (index < 0)
            index = int(actions.indexOf("toggle"));
        if (index < 0)
            return false;
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.a11y.atspi.Action", "DoAction");
        call << index;
        const QDBusReply<bool> reply = m_bus.call(call, QDBus::Block, 5000);
        return reply.isValid() && reply.value();
    }

private:
    QDBusConnection m_bus;
};

} // namespace Testing
