#pragma once

#include "NotchCore/SystemCounters.h"

#include <QString>

#include <optional>

namespace Platform {

/// Free and total bytes of a volume.
struct DiskSpace {
    double free = 0;
    double total = 0;
};

/// The machine's memory in bytes; 0 when it cannot be told.
double physicalMemory();
/// The number of processors online.
int activeProcessors();

/// One read of each counter the statistics show. Each read may fail on its own. GUI thread.
class StatsSource {
public:
    virtual ~StatsSource() = default;

    virtual std::optional<NotchCore::CpuTicks> cpuTicks() = 0;
    virtual std::optional<NotchCore::MemoryInfo> memory() = 0;
    /// Bytes received and sent by the machine's network hardware.
    virtual std::optional<NotchCore::NetBytes> networkBytes() = 0;
    /// Space of the volume that holds the home folder.
    virtual std::optional<DiskSpace> disk() = 0;
};

/// The counters of /proc/stat, /proc/meminfo and /proc/net/dev, and statvfs of a folder.
/// The network counters are those of interfaces with a device behind them in
/// /sys/class/net (Ethernet and Wi-Fi, not loopback, bridges or tunnels); where no interface
/// has one (a container, a virtual machine without a passed-through card) every interface but
/// loopback counts. The roots can be moved for tests.
class ProcStatsSource final : public StatsSource {
public:
    explicit ProcStatsSource(QString procRoot = QStringLiteral("/proc"),
                             QString netClassRoot = QStringLiteral("/sys/class/net"), QString diskPath = {});

    std::optional<NotchCore::CpuTicks> cpuTicks() override;
    std::optional<NotchCore::MemoryInfo> memory() override;
    std::optional<NotchCore::NetBytes> networkBytes() override;
    std::optional<DiskSpace> disk() override;

private:
    std::optional<std::string> read(const QString& relative) const;

    QString m_proc;
    QString m_netClass;
    QString m_diskPath;
};

} // namespace Platform
