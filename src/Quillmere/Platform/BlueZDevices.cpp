/*
 * Mirrors BlueZ's devices in a map keyed by D-Bus object path and turns differences into signals.
 * start() subscribes and then requests the full list; that reply and InterfacesAdded both pass
 * through addInterfaces(), while property changes go to applyDevice() or applyBattery(), which
 * compare the new values with the stored entry before they emit. A generation counter ties a
 * pending list reply to the latest request, and the service leaving the bus empties the map.
 */
#include "Platform/BlueZDevices.h"

#include "Platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include <utility>

namespace Platform {

namespace {
const QString kBlueZ = QStringLiteral("org.bluez");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kBattery = QStringLiteral("org.bluez.Battery1");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// a{sa{sv}}: interfaces and their properties.
QMap<QString, QVariantMap> interfaceMap(const QDBusArgument& arg)
{
    // Consumes exactly one nested map from the argument's read position, so readAll() can go on
    // with the outer entry it is in the middle of.
    QMap<QString, QVariantMap> out;
    arg.beginMap();
    while (!arg.atEnd()) {
        QString name;
        QVariantMap properties;
        arg.beginMapEntry();
        arg >> name >> properties;
        arg.endMapEntry();
        out.insert(name, properties);
    }
    arg.endMap();
    return out;
}
} // namespace

BlueZDevices::BlueZDevices(const QDBusConnection& systemBus, QObject* parent)
    : BluetoothDevices(parent), m_bus(systemBus)
{
}

std::optional<BluetoothDevice> BlueZDevices::device(const QString& key) const
{
    // The key is the device's object path; the caller gets a copy that later changes do not touch.
    const auto it = m_devices.constFind(key);
    if (it == m_devices.cend())
        return std::nullopt;
    return *it;
}

void BlueZDevices::start()
{
    // A second run would connect the slots again and handle each D-Bus signal twice.
    if (m_started)
        return;
    m_started = true;
    if (!m_bus.isConnected()) {
        Log::info(QStringLiteral("Cannot watch Bluetooth devices because there is no system bus"));
        return;
    }
    // The empty path matches every object, since each device sends this signal from its own path;
    // the two object manager signals below come from the root.
    m_bus.connect(kBlueZ, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(kBlueZ, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
                  SLOT(onInterfacesAdded(QDBusMessage)));
    m_bus.connect(kBlueZ, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                  SLOT(onInterfacesRemoved(QDBusMessage)));
    // BlueZ may start after this program or restart under it: each registration reads the list
    // anew, each departure drops it.
    auto* watcher = new QDBusServiceWatcher(
        kBlueZ, m_bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &BlueZDevices::readAll);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BlueZDevices::forgetAll);
    // Comes after the subscriptions, so a device that appears while the list is under way is not
    // missed.
    readAll();
}

void BlueZDevices::readAll()
{
    // Marks this request as the latest. If BlueZ restarts while request 1 is pending, forgetAll()
    // and the next readAll() raise the counter to 3, and the reply to 1 is dropped below.
    const int generation = ++m_generation;
    const QDBusMessage call = QDBusMessage::createMethodCall(kBlueZ, QStringLiteral("/"), kObjectManager,
                                                             QStringLiteral("GetManagedObjects"));
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (generation != m_generation)
            return;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // The list is requested again at each registration, but the failure is logged once per
            // object.
            if (!m_told) {
                m_told = true;
                Log::info(QStringLiteral("Cannot watch Bluetooth devices because BlueZ is not running (%1)")
                              .arg(Log::escaped(reply.errorMessage())));
            }
            return;
        }
        // a{oa{sa{sv}}}
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginMap();
        while (!arg.atEnd()) {
            QDBusObjectPath path;
            arg.beginMapEntry();
            arg >> path;
            const QMap<QString, QVariantMap> interfaces = interfaceMap(arg);
            arg.endMapEntry();
            addInterfaces(path.path(), interfaces);
        }
        arg.endMap();
    });
}

void BlueZDevices::addInterfaces(const QString& path, const QMap<QString, QVariantMap>& interfaces)
{
    // The device first, so a battery listed beside it has a device to join.
    if (interfaces.contains(kDevice))
        applyDevice(path, interfaces.value(kDevice));
    // applyBattery() ignores a path without a device, hence this order.
    if (interfaces.contains(kBattery))
        applyBattery(path, interfaces.value(kBattery));
}

void BlueZDevices::applyDevice(const QString& path, const QVariantMap& properties)
{
    // Must be read before operator[] below, which inserts an entry for an unknown path.
    const bool known = m_devices.contains(path);
    BluetoothDevice& device = m_devices[path];
    const BluetoothDevice before = device;
    device.key = path;
    auto text = [&](const char* key, QString& field) {
        // An absent property keeps its stored value, because PropertiesChanged carries only what
        // changed.
        const auto it = properties.constFind(QLatin1String(key));
        if (it != properties.cend())
            field = it->toString();
    };
    text("Address", device.address);
    text("Name", device.name);
    text("Alias", device.alias);
    text("Icon", device.icon);
    if (properties.contains(QStringLiteral("Class")))
        device.deviceClass = properties.value(QStringLiteral("Class")).toUInt();
    if (properties.contains(QStringLiteral("Connected")))
        device.connected = properties.value(QStringLiteral("Connected")).toBool();
    // A new device counts as previously disconnected, so one that is already connected when first
    // listed is announced too. A change of Alias alone leaves both flags equal and emits neither
    // signal.
    const bool wasConnected = known && before.connected;
    if (device.connected && !wasConnected)
        emit deviceConnected(device);
    else if (!device.connected && wasConnected)
        emit deviceDisconnected(device);
}

void BlueZDevices::applyBattery(const QString& path, const QVariantMap& properties)
{
    // Looks up without inserting, so a battery never creates a device.
    const auto it = m_devices.find(path);
    const auto percentage = properties.constFind(QStringLiteral("Percentage"));
    if (it == m_devices.end() || percentage == properties.cend())
        return;
    bool ok = false;
    const int value = percentage->toInt(&ok);
    // A first reading differs from the empty battery and is emitted; after 80, another 80 is
    // silent and 79 is emitted.
    if (!ok || it->battery == value)
        return;
    it->battery = value;
    emit batteryChanged(*it);
}

void BlueZDevices::onPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QString interface = args.at(0).toString();
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    // applyDevice() would create an entry from a partial set of properties, so unknown paths are
    // kept out here; applyBattery() checks for itself.
    if (interface == kDevice && m_devices.contains(message.path()))
        applyDevice(message.path(), changed);
    else if (interface == kBattery)
        applyBattery(message.path(), changed);
}

void BlueZDevices::onInterfacesAdded(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    addInterfaces(args.at(0).value<QDBusObjectPath>().path(), interfaceMap(args.at(1).value<QDBusArgument>()));
}

void BlueZDevices::onInterfacesRemoved(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QString path = args.at(0).value<QDBusObjectPath>().path();
    const QStringList interfaces = qdbus_cast<QStringList>(args.at(1));
    const auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    if (interfaces.contains(kDevice)) {
        // Copied because erase() invalidates the iterator, and erased before the signal so that
        // receivers no longer find the device in devices().
        const BluetoothDevice gone = *it;
        m_devices.erase(it);
        if (gone.connected)
            emit deviceDisconnected(gone);
    } else if (interfaces.contains(kBattery)) {
        // Only the battery went, so the device stays; the next percentage is emitted even if it
        // equals the old one.
        it->battery.reset();
    }
}

void BlueZDevices::forgetAll()
{
    // Voids a list reply still in flight, which would otherwise refill the map after BlueZ has
    // gone.
    ++m_generation;
    // The map is emptied before any signal, and the loop runs over a local copy that receivers
    // cannot alter.
    const QMap<QString, BluetoothDevice> devices = std::exchange(m_devices, {});
    for (BluetoothDevice device : devices)
        if (device.connected) {
            device.connected = false;
            emit deviceDisconnected(device);
        }
}

} // namespace Platform
