#pragma once

#include "Platform/NetworkPath.h"

namespace Platform {

/// The network path from QNetworkInformation: its NetworkManager backend gives reachability
/// and the transport medium; without NetworkManager, GLib's network monitor gives
/// reachability alone (never Wi-Fi); with neither the path stays unknown.
class QtNetworkPath final : public NetworkPath {
    Q_OBJECT

public:
    using NetworkPath::NetworkPath;

    void start() override;
    std::optional<NetworkState> current() const override { return m_state; }

private:
    void update();

    bool m_started = false;
    std::optional<NetworkState> m_state;
};

} // namespace Platform
