#pragma once

#include "Platform/StatsSource.h"

namespace Testing {

/// Counters the test sets; an absent value is a failed read. Counts the samples taken.
class FakeStatsSource final : public Platform::StatsSource {
public:
    std::optional<NotchCore::CpuTicks> cpuTicks() override
    {
        ++reads;
        return cpu;
    }
    std::optional<NotchCore::MemoryInfo> memory() override { return mem; }
    std::optional<NotchCore::NetBytes> networkBytes() override { return net; }
    std::optional<Platform::DiskSpace> disk() override { return space; }

    std::optional<NotchCore::CpuTicks> cpu;
    std::optional<NotchCore::MemoryInfo> mem;
    std::optional<NotchCore::NetBytes> net;
    std::optional<Platform::DiskSpace> space;
    int reads = 0;
};

} // namespace Testing
