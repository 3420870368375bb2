/*
 * Reads system counters afresh on each call and keeps no earlier values, so rates are left to the
 * caller. The /proc readers fetch a whole file through read() and leave its parsing to NotchCore,
 * while disk space, memory size and processor count come from system calls. A reading that fails
 * gives nullopt, except that physicalMemory() falls back to 0 and activeProcessors() to 1.
 */
#include "Platform/StatsSource.h"

#include "Platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>
#include <unistd.h>

namespace Platform {

double physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    // Converted before multiplying, since the product can overflow a 32-bit long: 4194304 pages of
    // 4096 bytes are 17179869184 bytes.
    return pages > 0 && size > 0 ? double(pages) * double(size) : 0.0;
}

int activeProcessors()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

ProcStatsSource::ProcStatsSource(QString procRoot, QString netClassRoot, QString diskPath)
    : m_proc(std::move(procRoot)), m_netClass(std::move(netClassRoot)), m_diskPath(std::move(diskPath))
{
}

std::optional<std::string> ProcStatsSource::read(const QString& relative) const
{
    // /proc files report a size of 0, so read until the end rather than by size.
    QFile file(m_proc + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

std::optional<NotchCore::CpuTicks> ProcStatsSource::cpuTicks()
{
    const auto text = read(QStringLiteral("stat"));
    return text ? NotchCore::parseProcStat(*text) : std::nullopt;
}

std::optional<NotchCore::MemoryInfo> ProcStatsSource::memory()
{
    const auto text = read(QStringLiteral("meminfo"));
    return text ? NotchCore::parseMeminfo(*text) : std::nullopt;
}

std::optional<NotchCore::NetBytes> ProcStatsSource::networkBytes()
{
    const auto text = read(QStringLiteral("net/dev"));
    if (!text)
        return std::nullopt;
    const auto interfaces = NotchCore::parseNetDev(*text);
    // Both sums are built in one pass, because whether any interface has a device is known only at
    // the end. With eth0 (device) at 100 bytes received and a bridge at 40, the result is 100;
    // without eth0 it is 40.
    NotchCore::NetBytes hardware, others;
    bool anyHardware = false;
    for (const auto& i : interfaces) {
        if (i.name == "lo")
            continue;
        const bool device = QFileInfo::exists(m_netClass + QLatin1Char('/') + QString::fromStdString(i.name)
                                              + QStringLiteral("/device"));
        NotchCore::NetBytes& into = device ? hardware : others;
        anyHardware = anyHardware || device;
        into.rx += i.rx;
        into.tx += i.tx;
    }
    return anyHardware ? hardware : others;
}

std::optional<DiskSpace> ProcStatsSource::disk()
{
    const QString path = m_diskPath.isEmpty() ? Paths::home() : m_diskPath;
    struct statvfs fs { };
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    // statvfs counts blocks in units of f_frsize; f_bsize stands in where that is 0.
    const double unit = double(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    // f_bavail: what an unprivileged user may still use, as the free space people see.
    return DiskSpace{double(fs.f_bavail) * unit, double(fs.f_blocks) * unit};
}

} // namespace Platform
