/*
 * Reports whether the machine is online and whether it is on Wi-Fi, from one of two sources.
 * start() asks NetworkManager over D-Bus, and apply() turns its properties into a state; if there
 * is no bus or the first query fails, followRoutes() watches the kernel's routing messages and
 * readRoutes() looks for a default route. A non-null m_routes marks the second mode, in which
 * NetworkManager's signals are ignored. Both ways end in publish(), which stores the state before
 * it emits the change.
 */
#include "Platform/NetworkManagerPath.h"

#include "Platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kState = QStringLiteral("State");
const QString kPrimaryType = QStringLiteral("PrimaryConnectionType");

// NMState: 0 unknown; 10-40 asleep, disconnected, disconnecting, connecting; 50 a local link
// only; 60 a site (a captive portal, an intranet: usable, as a path that has a route is); 70
// global.
constexpr uint kStateUnknown = 0;
constexpr uint kStateConnectedSite = 60;

constexpr unsigned kRouteUp = 0x0001; // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT: the "unreachable" default of lo

bool usableDefault(const QByteArray& flagsHex)
{
    // Both tables give the flags in hexadecimal. "0003" has the up bit and counts; "0201" is up
    // but rejecting and does not. Text that is no number counts as unusable.
    bool ok = false;
    const unsigned flags = flagsHex.toUInt(&ok, 16);
    return ok && (flags & kRouteUp) && !(flags & kRouteReject);
}

QByteArray readProc(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // An unreadable file gives empty bytes, which hasDefaultRoute() takes as a table without
    // routes. A kernel without IPv6 has no IPv6 table, for instance.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

NetworkManagerPath::NetworkManagerPath(const QDBusConnection& systemBus, QObject* parent)
    : NetworkPath(parent), m_bus(systemBus)
{
}

NetworkManagerPath::~NetworkManagerPath()
{
    if (m_routeSocket >= 0)
        ::close(m_routeSocket);
}

void NetworkManagerPath::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_bus.isConnected()) {
        followRoutes();
        return;
    }
    // Connected before the query goes out, so a change that falls between the two is not missed.
    m_bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    call << kInterface;
    // Asking must not start NetworkManager where it is not running.
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        if (reply.isError()) {
            followRoutes();
            return;
        }
        apply(reply.value());
    });
}

void NetworkManagerPath::onPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != kInterface || m_routes)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    if (changed.contains(kState) || changed.contains(kPrimaryType))
        apply(changed);
}

void NetworkManagerPath::apply(const QVariantMap& properties)
{
    // A signal may carry only one of the two properties, so each is kept in a member and combined
    // with the last known value of the other. If State changes from 70 to 20 alone, the path goes
    // offline and the connection type stays as it was.
    if (properties.contains(kState))
        m_nmState = properties.value(kState).toUInt();
    if (properties.contains(kPrimaryType))
        m_primaryType = properties.value(kPrimaryType).toString();
    if (m_nmState == kStateUnknown)
        return;
    publish({m_nmState >= kStateConnectedSite, m_primaryType == QLatin1String("802-11-wireless")});
}

void NetworkManagerPath::followRoutes()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Taken before close(), which may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        Log::info(QStringLiteral("Cannot follow the network because NetworkManager is not running and the "
                                 "kernel's routes cannot be watched (%1)")
                      .arg(why));
        return;
    }
    Log::info(QStringLiteral("Network: NetworkManager is not running, following reachability through the "
                             "kernel's routes without telling Wi-Fi apart"));
    m_routeSocket = fd;
    m_routes = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_routes, &QSocketNotifier::activated, this, [this] {
        // What changed is read from the tables, once for every burst of messages.
        char buffer[8192];
        // The socket is non-blocking, so recv() fails once the queue is empty and ends the loop.
        // Left unread, the messages would make the notifier fire again.
        while (::recv(m_routeSocket, buffer, sizeof buffer, 0) > 0) { }
        readRoutes();
    });
    // After the caller's start() returns, so it sees the first state as an update.
    QTimer::singleShot(0, this, &NetworkManagerPath::readRoutes);
}

void NetworkManagerPath::readRoutes()
{
    const NetworkState state{hasDefaultRoute(readProc("/proc/net/route"), readProc("/proc/net/ipv6_route")), false};
    // Many route messages leave the default route as it was; only a different state is passed on.
    if (m_state == state)
        return;
    publish(state);
}

void NetworkManagerPath::publish(NetworkState state)
{
    m_state = state;
    emit changed(state.online, state.wifi);
}

bool NetworkManagerPath::hasDefaultRoute(const QByteArray& ipv4, const QByteArray& ipv6)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ..., under a heading line.
    const QList<QByteArray> lines4 = ipv4.split('\n');
    // Starts at 1 to skip the heading. Empty input splits into a single empty line, so the loop
    // does not run.
    for (qsizetype i = 1; i < lines4.size(); ++i) {
        const QList<QByteArray> f = lines4.at(i).simplified().split(' ');
        if (f.size() >= 8 && f.at(1) == "00000000" && f.at(7) == "00000000" && usableDefault(f.at(3)))
            return true;
    }
    // Destination, its prefix length, source, its length, next hop, metric, refcnt, use, flags, iface.
    for (const QByteArray& line : ipv6.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 10 && f.at(1) == "00" && f.at(0) == QByteArray(32, '0') && usableDefault(f.at(8)))
            return true;
    }
    return false;
}

} // namespace Platform
