#pragma once

#include "Platform/NetworkPath.h"

#include <QDBusConnection>

class QDBusMessage;
class QSocketNotifier;

namespace Platform {

/// The network path from NetworkManager on the system bus: its State (connected to the site
/// or globally = usable) and the type of its primary connection (Wi-Fi), followed through
/// PropertiesChanged. Without NetworkManager, the kernel's routing table gives reachability
/// alone (a default route = usable, never Wi-Fi), followed through a netlink socket.
class NetworkManagerPath final : public NetworkPath {
    Q_OBJECT

public:
    explicit NetworkManagerPath(const QDBusConnection& systemBus, QObject* parent = nullptr);
    ~NetworkManagerPath() override;

    void start() override;
    std::optional<NetworkState> current() const override { return m_state; }

    /// Whether the routing tables (/proc/net/route and /proc/net/ipv6_route, as `ipv4` and
    /// `ipv6` hold them) have a default route that is up and not a reject route.
    static bool hasDefaultRoute(const QByteArray& ipv4, const QByteArray& ipv6);

private slots:
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void apply(const QVariantMap& properties);
    void followRoutes();
    void readRoutes();
    void publish(NetworkState state);

    QDBusConnection m_bus;
    bool m_started = false;
    uint m_nmState = 0;
    QString m_primaryType;
    QSocketNotifier* m_routes = nullptr;
    int m_routeSocket = -1;
    std::optional<NetworkState> m_state;
};

} // namespace Platform
