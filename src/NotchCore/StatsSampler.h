#pragma once

#include "NotchCore/Rect.h"
#include "NotchCore/SteadyTime.h"
#include "NotchCore/SystemCounters.h"

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// Free and total bytes of the volume that holds the home folder.
struct DiskSpace {
    double free = 0;
    double total = 0;
};

/// One read of every source of the statistics; each may have failed on its own.
struct StatsReadings {
    std::optional<CpuTicks> cpu;
    std::optional<MemoryInfo> memory;
    std::optional<NetBytes> network;
    std::optional<DiskSpace> disk;
};

/// The statistics sampler's numbers, without its timer or sources: its owner counts the
/// views on screen with addViewer()/removeViewer(), samples at once and then every
/// kInterval while there is one, and hands each sample's readings to sample().
class StatsSampler {
public:
    static constexpr double kInterval = 1.0;
    static constexpr std::size_t kHistoryLength = 40;
    /// A rate is never measured over less than this.
    static constexpr double kShortestTimeBase = 0.2;

    /// `memTotal`: the machine's memory in bytes, until a reading says otherwise.
    explicit StatsSampler(double memTotal = 0) : m_memTotal(memTotal) {}

    /// One more view; true for the first, whose owner samples at once and starts the timer.
    bool addViewer();
    /// One view fewer (never below none); true when the last one left: the owner stops the
    /// timer. The counters are forgotten; the numbers keep their last values.
    bool removeViewer();
    int viewers() const { return m_viewers; }

    /// One sample. A source that failed leaves its numbers as they were. Processor load and
    /// network rates need a previous sample, and are skipped when a counter went back.
    void sample(SteadyTime now, const StatsReadings& readings);

    /// Busy share of the processors, 0 to 1.
    double cpu() const { return m_cpu; }
    /// The last kHistoryLength values of cpu(), oldest first.
    const std::deque<double>& cpuHistory() const { return m_cpuHistory; }
    double memUsed() const { return m_memUsed; }
    double memTotal() const { return m_memTotal; }
    /// Bytes received and sent per second.
    double down() const { return m_down; }
    double up() const { return m_up; }
    const std::deque<double>& downHistory() const { return m_downHistory; }
    double diskFree() const { return m_diskFree; }
    double diskTotal() const { return m_diskTotal; }

private:
    struct NetSample {
        NetBytes bytes;
        SteadyTime at;
    };

    int m_viewers = 0;
    std::optional<CpuTicks> m_lastTicks;
    std::optional<NetSample> m_lastNet;
    double m_cpu = 0;
    std::deque<double> m_cpuHistory;
    double m_memUsed = 0;
    double m_memTotal = 0;
    double m_down = 0;
    double m_up = 0;
    std::deque<double> m_downHistory;
    double m_diskFree = 0;
    double m_diskTotal = 0;
};

namespace StatsText {

/// A byte count as text. `disk`: decimal, "250 GB", "99.5 GB", "2.00 TB". Otherwise binary
/// units, kilobytes below 1,000,000 bytes, megabytes below 1,000,000,000, then gigabytes or
/// terabytes ("1 KB", "1.4 MB", "7.45 GB"); a rate gets "/s". A negative or non-finite count
/// reads as 0.
std::string bytes(double value, bool perSecond = false, bool disk = false);

/// A share 0 to 1 as a whole percent, halves away from zero ("42%"); not a number reads as 0.
std::string percent(double share);

} // namespace StatsText

/// The colours the stats page uses, by their design token names.
enum class StatsColour { join, timer, destructive, highlight };

/// The load rule: above 0.85 destructive, above 0.65 timer, else join.
StatsColour loadColour(double share);

/// memUsed ÷ memTotal, 0 when the total is not above 0.
double memoryShare(double used, double total);
/// The used share of the disk, 1 − free ÷ total; 0 when the total is not above 0.
double diskShare(double free, double total);
/// The top of the network graph: the largest rate of the history (1 when empty), at least
/// 50,000 bytes a second.
double networkScale(const std::deque<double>& history);

/// The points of a sparkline of `values` (oldest first) drawn in `width` × `height`: the newest
/// at the right edge, 40 values spanning the width, `maxValue` at the top. Only the last 40
/// values are drawn.
std::vector<Point> sparklinePoints(const std::deque<double>& values, double maxValue, double width, double height);

/// The coloured part of a meter `width` wide: the value clamped to 0 to 1 (not a number as
/// 0) times the width, at least 6 points.
double meterFill(double value, double width);

/// One tile of the stats page.
struct StatsTile {
    std::string symbol;
    std::string title;
    std::string value;
    std::string detail;
    StatsColour colour = StatsColour::join;
    /// The graph: a meter of `meter` when `isMeter`, else a sparkline of `history` with
    /// `scale` at the top.
    bool isMeter = false;
    double meter = 0;
    std::deque<double> history;
    double scale = 1;
};

/// The four tiles, processor, memory, network and storage, for `cores` active processors.
std::array<StatsTile, 4> statsTiles(const StatsSampler& stats, int cores);

} // namespace NotchCore
