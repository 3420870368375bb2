#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// Processor time summed over every processor, in the kernel's ticks.
struct CpuTicks {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
    bool operator==(const CpuTicks&) const = default;
};

/// The aggregate "cpu" line of /proc/stat. busy = user + nice + system + irq + softirq +
/// steal; total = busy + idle + iowait (guest time is already part of user and nice).
/// Absent when the line is missing or has fewer than the four classic counters.
std::optional<CpuTicks> parseProcStat(std::string_view text);

/// Busy share between two samples, 0 to 1. Absent when the total did not grow or the busy
/// count went back (a counter that wrapped or was reset): that sample has no rate.
std::optional<double> cpuLoad(const CpuTicks& previous, const CpuTicks& current);

/// Memory figures of /proc/meminfo, in bytes.
struct MemoryInfo {
    double total = 0;
    double used = 0;
};

/// used = MemTotal − MemAvailable; kernels without MemAvailable count MemFree + Buffers +
/// Cached as available. Absent without MemTotal.
std::optional<MemoryInfo> parseMeminfo(std::string_view text);

/// One interface's counters from /proc/net/dev.
struct InterfaceBytes {
    std::string name;
    std::uint64_t rx = 0;
    std::uint64_t tx = 0;
};

/// Every interface line of /proc/net/dev (the two header lines and malformed lines are
/// skipped).
std::vector<InterfaceBytes> parseNetDev(std::string_view text);

/// Received and sent bytes, summed over some interfaces.
struct NetBytes {
    std::uint64_t rx = 0;
    std::uint64_t tx = 0;
    bool operator==(const NetBytes&) const = default;
};

/// Bytes per second between two samples taken `seconds` apart; the time base is at least
/// `minimumSeconds`. Absent when either counter went back (wrapped or reset).
struct NetRates {
    double down = 0;
    double up = 0;
};
std::optional<NetRates> netRates(const NetBytes& previous, const NetBytes& current, double seconds,
                                 double minimumSeconds = 0.2);

} // namespace NotchCore
