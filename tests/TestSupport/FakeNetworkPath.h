#pragma once

#include "Platform/NetworkPath.h"

namespace Testing {

/// A network path the test updates with update(); each call is one path update.
class FakeNetworkPath final : public Platform::NetworkPath {
public:
    void start() override { ++starts; }
    std::optional<Platform::NetworkState> current() const override { return m_state; }

    void update(bool online, bool wifi)
    {
        m_state = Platform::NetworkState{online, wifi};
        emit changed(online, wifi);
    }

    int starts = 0;

private:
    std::optional<Platform::NetworkState> m_state;
};

} // namespace Testing
