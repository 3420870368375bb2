#include "Platform/QtNetworkPath.h"

#include "App/Log.h"

#include <QNetworkInformation>
#include <QTimer>

namespace Platform {

void QtNetworkPath::start()
{
    if (m_started)
        return;
    m_started = true;
    using Feature = QNetworkInformation::Feature;
    if (!QNetworkInformation::loadBackendByFeatures(Feature::Reachability | Feature::TransportMedium)) {
        if (!QNetworkInformation::loadBackendByFeatures(Feature::Reachability)) {
            Log::info(QStringLiteral("Cannot follow the network because no network information backend works "
                                     "(NetworkManager is not running and GLib's monitor is unavailable)"));
            return;
        }
        Log::info(QStringLiteral("Network: NetworkManager is not running, following reachability through %1 "
                                 "without telling Wi-Fi apart")
                      .arg(QNetworkInformation::instance()->backendName()));
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &QtNetworkPath::update);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &QtNetworkPath::update);
    // After the caller's start() returns, so it sees the first state as an update.
    QTimer::singleShot(0, this, &QtNetworkPath::update);
}

void QtNetworkPath::update()
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    using R = QNetworkInformation::Reachability;
    const R reachability = info->reachability();
    if (reachability == R::Unknown)
        return;
    // "Site" is a network that reaches only part of the internet (a captive portal, an
    // intranet): usable, as a path that has a route is.
    NetworkState state;
    state.online = reachability == R::Online || reachability == R::Site;
    state.wifi = info->transportMedium() == QNetworkInformation::TransportMedium::WiFi;
    m_state = state;
    emit changed(state.online, state.wifi);
}

} // namespace Platform
