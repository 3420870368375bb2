/*
 * Keeps a cached battery reading and low-power flag in step with two D-Bus services. start()
 * subscribes to their change signals, watches for their names and sends the first asynchronous
 * reads. UPower data, whether read in full or merged from a signal, ends in update(), which
 * announces readiness once and real changes afterwards. The profile daemon has its own path,
 * through readProfiles() or onProfilesChanged(), and does not hold back readiness.
 */
#include "Platform/UPowerSource.h"

#include "Platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Platform {

namespace {
const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDisplayPath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPowerSaver = QStringLiteral("power-saver");
constexpr uint kTypeBattery = 2;

struct ProfilesService {
    QString service, path, interface;
};
// The daemon's current name first, then the name it had before it moved under UPower.
const ProfilesService kProfiles[] = {
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
     QStringLiteral("org.freedesktop.UPower.PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
     QStringLiteral("net.hadess.PowerProfiles")},
};
constexpr int kProfilesCount = int(std::size(kProfiles));

// Only builds the call for all properties of one interface; the caller sends it.
QDBusMessage getAll(const QString& path, const QString& interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kUPower, path, kProperties, QStringLiteral("GetAll"));
    call << interface;
    return call;
}

// PropertiesChanged carries the interface name, a map of new values and a list of invalidated
// names. A message too short to hold the map counts as no change.
QVariantMap changedProperties(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return {};
    return qdbus_cast<QVariantMap>(args.at(1));
}

// Invalidated properties arrive as names without values, so the caller has to read them again.
bool hasInvalidated(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    return args.size() >= 3 && !qdbus_cast<QStringList>(args.at(2)).isEmpty();
}
} // namespace

UPowerSource::UPowerSource(const QDBusConnection& systemBus, QObject* parent) : PowerSource(parent), m_bus(systemBus)
{
}

std::optional<BatteryState> UPowerSource::fromDevice(const QVariantMap& device, bool onBattery)
{
    bool typed = false, hasPercent = false;
    const uint type = device.value(QStringLiteral("Type")).toUInt(&typed);
    const double percentage = device.value(QStringLiteral("Percentage")).toDouble(&hasPercent);
    // Non-finite numbers are turned away here because std::lround has no defined result for them.
    if (!typed || type != kTypeBattery || !device.value(QStringLiteral("IsPresent")).toBool() || !hasPercent
        || !std::isfinite(percentage))
        return std::nullopt;
    BatteryState state;
    // 79.6 becomes 80, and a reading of 100.7 is held at 100.
    state.percent = int(std::clamp(std::lround(percentage), 0L, 100L));
    state.onBattery = onBattery;
    // A missing State converts to 0 and so ends as unknown, without discarding the rest of the
    // reading.
    switch (device.value(QStringLiteral("State")).toUInt()) {
    case 1:
        state.charge = BatteryState::Charge::charging;
        break;
    case 2:
        state.charge = BatteryState::Charge::discharging;
        break;
    case 3:
        state.charge = BatteryState::Charge::empty;
        break;
    case 4:
        state.charge = BatteryState::Charge::fullyCharged;
        break;
    case 5:
        state.charge = BatteryState::Charge::pendingCharge;
        break;
    case 6:
        state.charge = BatteryState::Charge::pendingDischarge;
        break;
    default:
        state.charge = BatteryState::Charge::unknown;
        break;
    }
    return state;
}

void UPowerSource::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_bus.isConnected()) {
        Log::info(QStringLiteral("Cannot read the battery or Low Power Mode because there is no system bus"));
        // Becomes ready with no battery, so whoever waits for ready() is not left waiting.
        m_ready = true;
        emit ready();
        return;
    }
    // Subscribed before the first read is sent, so a change during that read is not missed. The
    // slots are found by name at run time: renaming one without its SLOT text breaks the
    // connection without a compile error.
    for (const QString& path : {kDisplayPath, kUPowerPath})
        m_bus.connect(kUPower, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onUPowerChanged(QDBusMessage)));
    QStringList names{kUPower};
    for (const ProfilesService& p : kProfiles) {
        m_bus.connect(p.service, p.path, kProperties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onProfilesChanged(QDBusMessage)));
        names << p.service;
    }
    // A daemon that starts later (or restarts) is read again when its name appears.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    m_watcher->setWatchedServices(names);
    // Each name leads to the read of its own service; a profile service is read from its own entry
    // in the table, not from the first.
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this](const QString& name) {
        if (name == kUPower)
            readUPower();
        else
            for (int i = 0; i < kProfilesCount; ++i)
                if (kProfiles[i].service == name)
                    readProfiles(i);
    });
    readUPower();
    // Starts at the current name; a failed reply moves on to the older one.
    readProfiles(0);
}

void UPowerSource::readUPower()
{
    // Each read takes a new number, and replies carrying an older one are dropped. If a restart
    // triggers read 2 while read 1 is pending, the late replies of read 1 cannot overwrite newer
    // data.
    const int generation = ++m_readGeneration;
    auto* daemon = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll(kUPowerPath, kUPower)), this);
    connect(daemon, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (generation != m_readGeneration)
            return;
        QDBusPendingReply<QVariantMap> reply = *w;
        if (reply.isError()) {
            if (!m_toldUPower) {
                m_toldUPower = true;
                Log::info(QStringLiteral("Cannot read the battery because UPower is not running (%1)")
                              .arg(Log::escaped(reply.error().message())));
            }
            // Called on failure too, so that the first read makes the source ready even without
            // UPower.
            update();
            return;
        }
        m_onBattery = reply.value().value(QStringLiteral("OnBattery")).toBool();
        // The device is asked for only after the daemon has answered, so update() runs once with
        // both parts in place.
        auto* device = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll(kDisplayPath, kDeviceInterface)), this);
        connect(device, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != m_readGeneration)
                return;
            QDBusPendingReply<QVariantMap> reply = *w;
            // A failed device read empties the map, which fromDevice() turns into no battery.
            m_device = reply.isError() ? QVariantMap() : reply.value();
            update();
        });
    });
}

// Tries one entry of kProfiles and calls itself with the next on an error. With two entries, a
// failure at 0 tries 1, and a failure at 1 ends the chain. The log line comes at most once, and
// not at all if a profile has ever been read.
void UPowerSource::readProfiles(int which)
{
    const ProfilesService& p = kProfiles[which];
    QDBusMessage call = QDBusMessage::createMethodCall(p.service, p.path, kProperties, QStringLiteral("Get"));
    call << p.interface << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, which](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            if (which + 1 < kProfilesCount) {
                readProfiles(which + 1);
            } else if (!m_profilesRead && !m_toldProfiles) {
                m_toldProfiles = true;
                Log::info(QStringLiteral("Cannot follow Low Power Mode because power-profiles-daemon is not running"));
            }
            return;
        }
        const bool on = reply.value().variant().toString() == kPowerSaver;
        // The first read is the starting state, not a switch.
        if (!m_profilesRead) {
            m_profilesRead = true;
            // Written directly instead of through setLowPower(), which would emit
            // lowPowerModeChanged.
            m_lowPower = on;
            return;
        }
        setLowPower(on);
    });
}

void UPowerSource::onUPowerChanged(const QDBusMessage& message)
{
    if (hasInvalidated(message)) {
        readUPower();
        return;
    }
    const QVariantMap changed = changedProperties(message);
    // Both subscriptions share this slot, and the object path tells the daemon's message from the
    // display device's.
    if (message.path() == kUPowerPath) {
        if (changed.contains(QStringLiteral("OnBattery")))
            m_onBattery = changed.value(QStringLiteral("OnBattery")).toBool();
    } else {
        // The signal holds only what changed, so it is merged: a message with just Percentage must
        // leave Type and IsPresent as they were, or fromDevice() would report no battery.
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            m_device.insert(it.key(), it.value());
    }
    // Before the first read has finished the values are only collected, since update() would
    // announce readiness with half of the data.
    if (m_ready)
        update();
}

void UPowerSource::onProfilesChanged(const QDBusMessage& message)
{
    const QVariantMap changed = changedProperties(message);
    const auto it = changed.constFind(QStringLiteral("ActiveProfile"));
    // Other properties of the daemon change as well and leave the mode alone.
    if (it == changed.cend())
        return;
    // A signal that beats the first reply counts as the first read. The reply is then compared
    // like any later value.
    m_profilesRead = true;
    setLowPower(it->toString() == kPowerSaver);
}

void UPowerSource::setLowPower(bool on)
{
    // A reply and a signal may report the same switch; only the first of them emits.
    if (on == m_lowPower)
        return;
    m_lowPower = on;
    emit lowPowerModeChanged(on);
}

// Turns the raw properties into a reading. The first call emits ready() even when there is no
// battery, and no batteryChanged(); later calls emit only when the reading differs. A State that
// moves between two unlisted numbers, for example, stays unknown and emits nothing.
void UPowerSource::update()
{
    const std::optional<BatteryState> now = fromDevice(m_device, m_onBattery);
    if (!m_ready) {
        m_battery = now;
        m_ready = true;
        emit ready();
        return;
    }
    if (now == m_battery)
        return;
    m_battery = now;
    emit batteryChanged();
}

} // namespace Platform
