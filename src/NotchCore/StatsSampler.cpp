/*
 * Keeps the latest processor, memory, network and disk numbers and turns them into text, colours,
 * graph points and tiles. A sample updates only the sources that were read; processor load and
 * network rates come from comparing a reading with the one before, which the sampler remembers.
 * Those remembered counters are dropped when the last viewer leaves, so the first sample after a
 * pause only sets a new base. The formatting and scaling functions hold no state, and statsTiles
 * applies them to the sampler's numbers.
 */
#include "NotchCore/StatsSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace NotchCore {

namespace {

void append(std::deque<double>& history, double value)
{
    history.push_back(value);
    while (history.size() > StatsSampler::kHistoryLength)
        history.pop_front();
}

// "%.*f" without the zeros a fraction ends in, as the desktop's byte counts read: "1.5", "2".
std::string trimmedFixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // Only a fraction may lose its zeros; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string formatted(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

bool StatsSampler::addViewer()
{
    return ++m_viewers == 1;
}

bool StatsSampler::removeViewer()
{
    if (m_viewers == 0)
        return false;
    if (--m_viewers > 0)
        return false;
    // Kept counters would make the next load and rates an average over the whole time nobody was
    // watching.
    m_lastTicks.reset();
    m_lastNet.reset();
    return true;
}

void StatsSampler::sample(SteadyTime now, const StatsReadings& readings)
{
    if (readings.cpu) {
        if (m_lastTicks)
            if (const auto load = cpuLoad(*m_lastTicks, *readings.cpu)) {
                m_cpu = *load;
                append(m_cpuHistory, m_cpu);
            }
        // Replaced even when no load could be worked out, so after a counter went back the next
        // sample compares with the new value.
        m_lastTicks = readings.cpu;
    }
    if (readings.memory) {
        m_memUsed = readings.memory->used;
        // A total of 0 is ignored, which keeps the constructor's value or the last good one.
        if (readings.memory->total > 0)
            m_memTotal = readings.memory->total;
    }
    if (readings.network) {
        if (m_lastNet)
            if (const auto rates = netRates(m_lastNet->bytes, *readings.network, (now - m_lastNet->at).count(),
                                            kShortestTimeBase)) {
                m_down = rates->down;
                m_up = rates->up;
                // Only the received rate has a history; the sent rate is shown as a number alone.
                append(m_downHistory, m_down);
            }
        m_lastNet = NetSample{*readings.network, now};
    }
    if (readings.disk) {
        m_diskFree = readings.disk->free;
        m_diskTotal = readings.disk->total;
    }
}

namespace StatsText {

std::string bytes(double value, bool perSecond, bool disk)
{
    if (!std::isfinite(value) || value < 0)
        value = 0;
    if (disk) {
        const double g = value / 1e9;
        if (g >= 1000)
            return formatted("%.2f TB", g / 1000);
        if (g < 100)
            return formatted("%.1f GB", g);
        return formatted("%.0f GB", std::round(g));
    }
    // A whole count of bytes, capped where a signed 64-bit count ends.
    const double count = std::floor(std::min(value, 9.2e18));
    constexpr double kKiB = 1024.0, kMiB = kKiB * 1024, kGiB = kMiB * 1024, kTiB = kGiB * 1024;
    std::string text;
    // The unit is chosen at decimal limits but the division is binary: 999,999 bytes read "977
    // KB", and 1,000,000 are 0.95 of a megabyte, rounded to "1 MB".
    if (value < 1e6)
        text = trimmedFixed(count / kKiB, 0) + " KB";
    else if (value < 1e9)
        text = trimmedFixed(count / kMiB, 1) + " MB";
    else if (count >= kTiB)
        text = trimmedFixed(count / kTiB, 2) + " TB";
    else
        text = trimmedFixed(count / kGiB, 2) + " GB";
    return perSecond ? text + "/s" : text;
}

std::string percent(double share)
{
    // The clamp keeps lround within range, as 1e9 fits even a 32-bit long.
    const double value = std::isfinite(share) ? std::clamp(share * 100, -1e9, 1e9) : 0;
    return std::to_string(std::lround(value)) + "%";
}

} // namespace StatsText

StatsColour loadColour(double share)
{
    // Both limits are exclusive: exactly 0.85 is still timer and exactly 0.65 is join.
    if (share > 0.85)
        return StatsColour::destructive;
    if (share > 0.65)
        return StatsColour::timer;
    return StatsColour::join;
}

double memoryShare(double used, double total)
{
    return total > 0 ? used / total : 0;
}

double diskShare(double free, double total)
{
    return total > 0 ? 1 - free / total : 0;
}

double networkScale(const std::deque<double>& history)
{
    const double largest = history.empty() ? 1 : *std::max_element(history.begin(), history.end());
    // The floor keeps a trickle from filling the graph: a peak of 5,000 bytes a second reaches a
    // tenth of the height.
    return std::max(largest, 50000.0);
}

std::vector<Point> sparklinePoints(const std::deque<double>& values, double maxValue, double width, double height)
{
    const std::size_t n = std::min(values.size(), StatsSampler::kHistoryLength);
    // Keeps the division below from meeting a zero or negative maximum.
    const double top = std::max(maxValue, 0.0001);
    std::vector<Point> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[values.size() - n + i];
        // Forty values have 39 gaps. The newest, i = n - 1, gets 39 steps and lands on the right
        // edge; with only 10 values the oldest starts at step 30, so a short history grows in from
        // the right.
        const double x = width / 39 * (double(i) - double(n) + 40);
        // The y axis points down, so larger values get smaller y, and values above the maximum
        // stay at the top edge.
        points.push_back({x, height * (1 - std::min(v / top, 1.0))});
    }
    return points;
}

double meterFill(double value, double width)
{
    const double v = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
    return std::max(width * v, 6.0);
}

std::array<StatsTile, 4> statsTiles(const StatsSampler& s, int cores)
{
    const double memory = memoryShare(s.memUsed(), s.memTotal());
    const double disk = diskShare(s.diskFree(), s.diskTotal());
    StatsTile cpu{"cpu", "CPU", StatsText::percent(s.cpu()), std::to_string(cores) + " cores",
                  loadColour(s.cpu()), false, 0, s.cpuHistory(), 1.0};
    StatsTile mem{"memorychip", "Memory", StatsText::percent(memory),
                  StatsText::bytes(s.memUsed()) + " of " + StatsText::bytes(s.memTotal()), loadColour(memory), true,
                  memory, {}, 1};
    StatsTile net{"arrow.up.arrow.down", "Network", "↓ " + StatsText::bytes(s.down(), true),
                  "↑ " + StatsText::bytes(s.up(), true), StatsColour::highlight, false, 0, s.downHistory(),
                  networkScale(s.downHistory())};
    // The text gives the free space while meter and colour follow the used share: 100 GB free of
    // 1000 GB is a share of 0.9, which is destructive.
    StatsTile storage{"internaldrive", "Storage", StatsText::bytes(s.diskFree(), false, true),
                      "available of " + StatsText::bytes(s.diskTotal(), false, true), loadColour(disk), true, disk,
                      {}, 1};
    return {std::move(cpu), std::move(mem), std::move(net), std::move(storage)};
}

} // namespace NotchCore
