#pragma once

#include "Platform/EventMonitor.h"

namespace Testing {

/// A monitor the test drives by emitting its signals. Installs itself as
/// EventMonitor::instance() for its lifetime.
class FakeEventMonitor final : public Platform::EventMonitor {
public:
    FakeEventMonitor() { setInstance(this); }
    ~FakeEventMonitor() override { setInstance(nullptr); }

    bool start() override { return m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};

} // namespace Testing
