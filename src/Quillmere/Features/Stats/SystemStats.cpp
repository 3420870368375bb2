/*
 * Supplies the stats graphs from one sampler shared by their views. start() and stop() change the
 * viewer count, which decides whether the single timer runs. Each sample() reads the source,
 * stamps the readings, passes them to the sampler and emits sampled(), on which bound properties,
 * the tiles included, are read again from the sampler.
 */
#include "Features/Stats/SystemStats.h"

#include "Platform/QmlInstances.h"
#include "Platform/StatsSource.h"

#include <algorithm>

namespace {

QList<double> toList(const std::deque<double>& values)
{
    return QList<double>(values.begin(), values.end());
}

QString colourName(NotchCore::StatsColour colour)
{
    switch (colour) {
    case NotchCore::StatsColour::timer:
        return QStringLiteral("timer");
    case NotchCore::StatsColour::destructive:
        return QStringLiteral("destructive");
    case NotchCore::StatsColour::highlight:
        return QStringLiteral("highlight");
    // Shares the return after the switch, which also covers a value outside the enumerators. With
    // no default label, compilers can still warn about an unhandled one.
    case NotchCore::StatsColour::join:
        break;
    }
    return QStringLiteral("join");
}

} // namespace

SystemStats::SystemStats(Platform::StatsSource& source, Platform::Clock& clock, QObject* parent)
    : QObject(parent), m_source(source), m_clock(clock), m_sampler(Platform::physicalMemory()),
      m_cores(std::max(1, Platform::activeProcessors()))
{
}

SystemStats* SystemStats::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<SystemStats>(engine);
}

void SystemStats::start()
{
    const bool first = m_sampler.addViewer();
    emit viewersChanged();
    // Later viewers share the timer that the first one started.
    if (!first || m_timer.isActive())
        return;
    // An immediate sample, so the first view need not wait an interval for figures.
    sample();
    m_timer = m_clock.every(NotchCore::StatsSampler::kInterval, this, [this] { sample(); });
}

void SystemStats::stop()
{
    const int before = m_sampler.viewers();
    const bool last = m_sampler.removeViewer();
    // Compared by count, so a stop() that removes no viewer emits nothing.
    if (m_sampler.viewers() != before)
        emit viewersChanged();
    if (last)
        m_timer.cancel();
}

void SystemStats::sample()
{
    NotchCore::StatsReadings readings;
    readings.cpu = m_source.cpuTicks();
    readings.memory = m_source.memory();
    readings.network = m_source.networkBytes();
    // Without a disk answer readings.disk keeps its default, and the other readings still go in.
    if (const auto disk = m_source.disk())
        readings.disk = NotchCore::DiskSpace{disk->free, disk->total};
    // Stamped with uptime and not the date, so a change of the wall clock does not distort the
    // time between samples.
    m_sampler.sample(NotchCore::SteadyTime(m_clock.uptime()), readings);
    emit sampled();
}

QList<double> SystemStats::cpuHistory() const
{
    return toList(m_sampler.cpuHistory());
}

QList<double> SystemStats::downHistory() const
{
    return toList(m_sampler.downHistory());
}

QVariantList SystemStats::tiles() const
{
    QVariantList out;
    for (const NotchCore::StatsTile& tile : NotchCore::statsTiles(m_sampler, m_cores)) {
        // QVariant has no constructor for QList<double>, hence fromValue for the history.
        out << QVariantMap{
            {QStringLiteral("symbol"), QString::fromStdString(tile.symbol)},
            {QStringLiteral("title"), QString::fromStdString(tile.title)},
            {QStringLiteral("value"), QString::fromStdString(tile.value)},
            {QStringLiteral("detail"), QString::fromStdString(tile.detail)},
            {QStringLiteral("colour"), colourName(tile.colour)},
            {QStringLiteral("isMeter"), tile.isMeter},
            {QStringLiteral("meter"), tile.meter},
            {QStringLiteral("history"), QVariant::fromValue(toList(tile.history))},
            {QStringLiteral("scale"), tile.scale},
        };
    }
    return out;
}

QString SystemStats::bytes(double value, bool perSecond, bool disk)
{
    return QString::fromStdString(NotchCore::StatsText::bytes(value, perSecond, disk));
}
