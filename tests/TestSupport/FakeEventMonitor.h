#pragma once

#include "Platform/EventMonitor.h"

namespace Testing {

/// A monitor the test drives by emitting its signals.
class FakeEventMonitor final : public Platform::EventMonitor {
public:
    bool start() override { return m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};

} // namespace Testing
