#pragma once

// The accessibility bus (AT-SPI) as an assistive tool reads it: the objects of one
// application, their names and shown states, and their press actions.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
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
    using Ref = AtspiRef;
    /// Registers the reference types with D-Bus (the constructor does; calling again is harmless).
    static void registerTypes()
    {
        qDBusRegisterMetaType<AtspiRef>();
        qDBusRegisterMetaType<QList<AtspiRef>>();
    }

    explicit Atspi(const QDBusConnection& bus) : m_bus(bus) { registerTypes(); }

    QList<Ref> children(const Ref& ref) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.a11y.atspi.Accessible", "GetChildren");
        const QDBusReply<QList<Ref>> reply = m_bus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QList<Ref>();
    }

    QString name(const Ref& ref) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.freedesktop.DBus.Properties", "Get");
        call << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = m_bus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }

    /// Shown on screen: the SHOWING (25) and VISIBLE (30) states.
    bool showing(const Ref& ref) const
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
    std::optional<Ref> application(const QString& appName) const
    {
        const Ref root{QStringLiteral("org.a11y.atspi.Registry"),
                       QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
        for (const Ref& app : children(root)) {
            if (name(app) == appName)
                return app;
        }
        return std::nullopt;
    }

    /// The first shown object below `from` whose name is `wanted`.
    std::optional<Ref> find(const Ref& from, const QString& wanted, bool scrolledAway = false) const
    {
        return findWhere(
            from, [&](const QString& name) { return name == wanted; }, scrolledAway);
    }

    /// The first shown object below `from` whose name passes `accept`; with `scrolledAway`,
    /// also one scrolled out of its view.
    std::optional<Ref> findWhere(const Ref& from, const std::function<bool(const QString&)>& accept,
                                 bool scrolledAway = false) const
    {
        QList<Ref> queue{from};
        for (int visited = 0; !queue.isEmpty() && visited < 4000; ++visited) {
            const Ref ref = queue.takeFirst();
            if (accept(name(ref)) && (scrolledAway || showing(ref)))
                return ref;
            queue += children(ref);
        }
        return std::nullopt;
    }

    /// Every object's name and shown state, for a failure message.
    QString dump(const Ref& from) const
    {
        QString out;
        QList<QPair<Ref, int>> stack{{from, 0}};
        for (int visited = 0; !stack.isEmpty() && visited < 600; ++visited) {
            const auto [ref, depth] = stack.takeLast();
            out += QString(depth * 2, ' ') + name(ref) + (showing(ref) ? "" : " (hidden)") + "\n";
            const QList<Ref> kids = children(ref);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.append({*it, depth + 1});
        }
        return out;
    }

    /// The whole text of a text object (a field's contents); empty when it has none.
    QString text(const Ref& ref) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), "org.a11y.atspi.Text", "GetText");
        call << 0 << -1;
        const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QString();
    }

    /// Runs the object's press action, else its toggle action; whether one ran.
    bool press(const Ref& ref) const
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

/// The accessibility bus of the session bus at `sessionAddress`, as its launcher gives it;
/// `name` names the connections (a new name for each program run). Not connected on
/// failure, with why in `error`.
inline QDBusConnection accessibilityBus(const QString& sessionAddress, const QString& name, QString* error = nullptr)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QDBusConnection(name + QStringLiteral("-none"));
    };
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, name + QStringLiteral("-session"));
    if (!session.isConnected())
        return fail(QStringLiteral("cannot connect to the session bus"));
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), session);
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid())
        return fail(address.error().message());
    QDBusConnection a11y = QDBusConnection::connectToBus(address.value(), name + QStringLiteral("-a11y"));
    return a11y.isConnected() ? a11y : fail(QStringLiteral("no accessibility bus"));
}

} // namespace Testing
