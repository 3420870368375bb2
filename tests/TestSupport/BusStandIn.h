#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <memory>

namespace Testing {

/// A stand-in for a system service on a bus connection of its own: objects with properties
/// (Properties.Get and GetAll, PropertiesChanged), method calls answered by the test, and
/// signals sent on request. Tests serve it on the private session bus and hand that bus to
/// the backend in place of the system bus.
class BusStandIn {
public:
    using Handler = std::function<QVariantList(const QDBusMessage&)>;

    explicit BusStandIn(const QString& connectionName)
        : m_name(connectionName), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    /// The same on the bus at `address` (a PrivateBus of the test).
    BusStandIn(const QString& connectionName, const QString& address)
        : m_name(connectionName), m_bus(QDBusConnection::connectToBus(address, connectionName))
    {
    }
    ~BusStandIn()
    {
        for (const QString& name : std::as_const(m_owned))
            m_bus.unregisterService(name);
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
            m_bus.unregisterObject(it.key());
        m_objects.clear();
        QDBusConnection::disconnectFromBus(m_name);
    }
    BusStandIn(const BusStandIn&) = delete;
    BusStandIn& operator=(const BusStandIn&) = delete;

    bool isConnected() const { return m_bus.isConnected(); }
    QDBusConnection& bus() { return m_bus; }
    QString uniqueName() const { return m_bus.baseService(); }

    /// Takes a well-known name; false when another connection owns it.
    bool own(const QString& name)
    {
        if (!m_bus.registerService(name))
            return false;
        m_owned << name;
        return true;
    }
    void release(const QString& name)
    {
        m_bus.unregisterService(name);
        m_owned.removeAll(name);
    }

    /// Sets properties without announcing them (the state a first read finds).
    void setProperties(const QString& path, const QString& interface, const QVariantMap& properties)
    {
        QVariantMap& stored = object(path).properties[interface];
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            stored.insert(it.key(), it.value());
    }
    /// Sets properties and sends PropertiesChanged for them.
    void changeProperties(const QString& path, const QString& interface, const QVariantMap& changed)
    {
        setProperties(path, interface, changed);
        send(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
             {interface, changed, QStringList()});
    }
    /// Answers calls of `member` on `path` with what `handler` returns.
    void onCall(const QString& path, const QString& interface, const QString& member, Handler handler)
    {
        object(path).handlers.insert(interface + QLatin1Char('.') + member, std::move(handler));
    }
    /// Returns once the bus has routed every message this connection sent before: the bus
    /// handles one connection's messages in order, so its answer to a call comes after them.
    void flush() { m_bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus")); }

    /// Sends a signal from this connection.
    bool send(const QString& path, const QString& interface, const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(args);
        return m_bus.send(signal);
    }

    /// Returns once every message `senders` sent so far has been handled by the receivers on
    /// the test's own session connection: each sender is flushed, then a round trip of the
    /// receiving connection puts its answer behind them, and the queued deliveries are run.
    static void barrier(std::initializer_list<BusStandIn*> senders)
    {
        for (BusStandIn* sender : senders)
            sender->flush();
        QDBusConnection::sessionBus().interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private:
    struct Object final : QDBusVirtualObject {
        QHash<QString, QVariantMap> properties;
        QHash<QString, Handler> handlers;

        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            QDBusConnection bus = connection;
            const QVariantList args = message.arguments();
            if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && !args.isEmpty()) {
                const QVariantMap props = properties.value(args.at(0).toString());
                if (message.member() == QLatin1String("GetAll"))
                    return bus.send(message.createReply(QVariant::fromValue(props)));
                if (message.member() == QLatin1String("Get") && args.size() == 2
                    && props.contains(args.at(1).toString()))
                    return bus.send(
                        message.createReply(QVariant::fromValue(QDBusVariant(props.value(args.at(1).toString())))));
                return bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                         QStringLiteral("No such property")));
            }
            const auto it = handlers.constFind(message.interface() + QLatin1Char('.') + message.member());
            if (it == handlers.cend())
                return bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                         QStringLiteral("Not served by the stand-in")));
            QDBusMessage reply = message.createReply();
            reply.setArguments((*it)(message));
            return bus.send(reply);
        }
    };

    Object& object(const QString& path)
    {
        auto it = m_objects.find(path);
        if (it == m_objects.end()) {
            it = m_objects.insert(path, std::make_shared<Object>());
            m_bus.registerVirtualObject(path, it->get());
        }
        return **it;
    }

    QString m_name;
    QDBusConnection m_bus;
    QStringList m_owned;
    QMap<QString, std::shared_ptr<Object>> m_objects;
};

} // namespace Testing
