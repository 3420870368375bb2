/*
 * Picks one backlight folder under the root and turns its raw sysfs numbers into a fraction from 0
 * to 1. start() chooses the device once and passes on file changes as changed(). brightness() then
 * reads the files anew on each call, and gives nothing until a device has been chosen.
 */
#include "Platform/SysfsBacklight.h"

#include "App/Log.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>

#include <algorithm>

namespace Platform {

namespace {
std::optional<qint64> readNumber(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The sort key for start(): a lower rank is preferred. A type file that cannot be read ranks last,
// together with raw drivers.
int rank(const QString& device)
{
    QFile file(device + QStringLiteral("/type"));
    const QByteArray type = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    if (type == "firmware")
        return 0;
    if (type == "platform")
        return 1;
    return 2;
}
} // namespace

SysfsBacklight::SysfsBacklight(QString root, QObject* parent) : Backlight(parent), m_root(std::move(root)) {}

void SysfsBacklight::start()
{
    if (m_started)
        return;
    // Set before the search, so a search that finds nothing is not repeated by a later call.
    m_started = true;
    QStringList devices;
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString device = m_root + QLatin1Char('/') + name;
        // A folder without a readable, positive maximum is left out, since brightness() divides by
        // it.
        if (readNumber(device + QStringLiteral("/max_brightness")).value_or(0) > 0)
            devices << device;
    }
    if (devices.isEmpty()) {
        Log::info(QStringLiteral("Cannot show the brightness because no backlight is present under %1").arg(m_root));
        return;
    }
    // The list is already in name order and the sort is stable, so the first name wins among equal
    // ranks.
    std::stable_sort(devices.begin(), devices.end(), [](const QString& a, const QString& b) { return rank(a) < rank(b); });
    m_device = devices.first();
    m_watcher = new QFileSystemWatcher({m_device + QStringLiteral("/brightness")}, this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Backlight::changed);
}

std::optional<double> SysfsBacklight::brightness()
{
    if (m_device.isEmpty())
        return std::nullopt;
    const auto max = readNumber(m_device + QStringLiteral("/max_brightness"));
    auto value = readNumber(m_device + QStringLiteral("/actual_brightness"));
    if (!value)
        value = readNumber(m_device + QStringLiteral("/brightness"));
    if (!max || *max <= 0 || !value)
        return std::nullopt;
    // 300 of 1200 gives 0.25; a value above the maximum gives 1.
    return std::clamp(double(*value) / double(*max), 0.0, 1.0);
}

} // namespace Platform
