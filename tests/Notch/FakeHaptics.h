#pragma once

#include "Platform/Clock.h"
#include "Platform/HapticsBackend.h"

#include <utility>
#include <vector>

/// Records every tap with the clock's uptime; installs itself for its lifetime.
class FakeHaptics final : public Platform::HapticsBackend {
public:
    FakeHaptics() { setInstance(this); }
    ~FakeHaptics() override { setInstance(nullptr); }

    void perform(Platform::HapticPattern pattern) override
    {
        taps.emplace_back(pattern, Platform::Clock::instance().uptime());
    }

    std::vector<std::pair<Platform::HapticPattern, double>> taps;
};
