/*
 * Turns the text of the kernel's /proc counter files into numbers, and two samples of those
 * numbers into a load or a rate. Nothing here opens a file or keeps state: the caller passes the
 * text in and holds the earlier sample for cpuLoad() and netRates(). The parsers share one path,
 * in which forEachLine() cuts the text and numbers() reads the figures after a line's label.
 */
#include "NotchCore/SystemCounters.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace NotchCore {

namespace {

// Splits on line ends; the last line needs no terminator.
template<class Fn>
void forEachLine(std::string_view text, Fn fn)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        fn(text.substr(0, end));
        // Has to come before the step below: npos + 1 wraps to 0, so nothing would be removed and
        // the loop would never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads whitespace-separated unsigned numbers until the first word that is not one.
std::vector<std::uint64_t> numbers(std::string_view s)
{
    std::vector<std::uint64_t> out;
    for (;;) {
        s = trimmed(s);
        if (s.empty())
            break;
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        // A word counts only as a whole: "16384 kB" gives {16384}, while "12kB" gives nothing. A
        // value too big for 64 bits also ends the list.
        if (error != std::errc() || (end != s.data() + s.size() && !isSpace(*end)))
            break;
        out.push_back(value);
        s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    }
    return out;
}

} // namespace

std::optional<CpuTicks> parseProcStat(std::string_view text)
{
    std::optional<CpuTicks> result;
    forEachLine(text, [&](std::string_view line) {
        // The space after "cpu" keeps out the per-processor lines such as "cpu0". Once a line has
        // parsed, the later ones fall through here.
        if (result || line.substr(0, 4) != "cpu ")
            return;
        const std::vector<std::uint64_t> n = numbers(line.substr(4));
        if (n.size() < 4)
            return;
        // Columns that a shorter line lacks count as 0.
        auto at = [&](std::size_t i) { return i < n.size() ? n[i] : 0; };
        // user nice system idle iowait irq softirq steal guest guest_nice
        const std::uint64_t busy = at(0) + at(1) + at(2) + at(5) + at(6) + at(7);
        // "cpu 100 0 50 800 50" gives busy 150 and total 1000.
        result = CpuTicks{busy, busy + at(3) + at(4)};
    });
    return result;
}

std::optional<double> cpuLoad(const CpuTicks& previous, const CpuTicks& current)
{
    // The counters are unsigned, so a step back would wrap to a huge difference; an equal total
    // would divide by zero.
    if (current.total <= previous.total || current.busy < previous.busy)
        return std::nullopt;
    const double load = double(current.busy - previous.busy) / double(current.total - previous.total);
    // Busy can grow by more than the total when idle or iowait went back, which would give a load
    // above 1.
    return std::clamp(load, 0.0, 1.0);
}

std::optional<MemoryInfo> parseMeminfo(std::string_view text)
{
    std::optional<std::uint64_t> total, available, free, buffers, cached;
    forEachLine(text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string_view key = line.substr(0, colon);
        const std::vector<std::uint64_t> n = numbers(line.substr(colon + 1));
        if (n.empty())
            return;
        // Values are in kB (kibibytes) whatever the unit word says.
        const std::uint64_t bytes = n.front() * 1024;
        // Whole keys are compared, so "SwapCached" is not taken for "Cached".
        if (key == "MemTotal")
            total = bytes;
        else if (key == "MemAvailable")
            available = bytes;
        else if (key == "MemFree")
            free = bytes;
        else if (key == "Buffers")
            buffers = bytes;
        else if (key == "Cached")
            cached = bytes;
    });
    if (!total)
        return std::nullopt;
    const std::uint64_t avail = available ? *available : free.value_or(0) + buffers.value_or(0) + cached.value_or(0);
    // Tested before subtracting, as the unsigned difference would wrap if more were available than
    // the total.
    const double used = avail >= *total ? 0.0 : double(*total - avail);
    return MemoryInfo{double(*total), used};
}

std::vector<InterfaceBytes> parseNetDev(std::string_view text)
{
    std::vector<InterfaceBytes> out;
    forEachLine(text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string_view name = trimmed(line.substr(0, colon));
        if (name.empty() || name.find('|') != std::string_view::npos)
            return;
        // rx: bytes packets errs drop fifo frame compressed multicast; tx: bytes ...
        const std::vector<std::uint64_t> n = numbers(line.substr(colon + 1));
        // Index 8, the first sent column, follows eight received ones, so nine numbers are the
        // least that will do.
        if (n.size() < 9)
            return;
        out.push_back({std::string(name), n[0], n[8]});
    });
    return out;
}

std::optional<NetRates> netRates(const NetBytes& previous, const NetBytes& current, double seconds,
                                 double minimumSeconds)
{
    if (current.rx < previous.rx || current.tx < previous.tx)
        return std::nullopt;
    // With the 0.2 s minimum, 1000 bytes after 0.05 s give 5000 a second, not 20000.
    const double dt = std::max(seconds, minimumSeconds);
    return NetRates{double(current.rx - previous.rx) / dt, double(current.tx - previous.tx) / dt};
}

} // namespace NotchCore
