/*
 * Stands in for the haptics backend, so that a test can check which patterns were played, in what
 * order and when.
 */
#pragma once

#include "Platform/Clock.h"
#include "Platform/HapticsBackend.h"

#include <utility>
#include <vector>

/// Records every tap with the uptime of `clock`.
class FakeHaptics final : public Platform::HapticsBackend {
public:
    explicit FakeHaptics(const Platform::Clock& clock) : m_clock(clock) { }

    void perform(Platform::HapticPattern pattern) override { taps.emplace_back(pattern, m_clock.uptime()); }

    std::vector<std::pair<Platform::HapticPattern, double>> taps;

private:
    // Held by reference, so the clock must outlive this object.
    const Platform::Clock& m_clock;
};
