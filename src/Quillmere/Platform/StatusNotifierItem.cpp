/*
 * Puts a StatusItem on D-Bus as a tray icon and menu that a StatusNotifier host draws itself.
 * start() exports two plain objects, each carrying one adaptor, then claims a bus name and
 * announces it to the watcher, again whenever a watcher appears. The adaptors hold no rows of
 * their own: host calls read the StatusItem at that moment, and its change signals become D-Bus
 * signals. Clicks come back by menu id, are turned into a row's string id and reach
 * StatusItem::choose from the event loop.
 */
#include "Platform/StatusNotifierItem.h"

#include "Platform/Log.h"
#include "Platform/StatusItem.h"
#include "Platform/StatusNotifierAdaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QKeySequence>
#include <QTimer>
#include <QtEndian>

namespace Platform {

namespace Sni {

// The order of the fields is the wire format, here (iiay). The matching reader must take them in
// the same order, and this holds for each pair of operators below.
QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& v)
{
    arg.beginStructure();
    arg << v.width << v.height << v.data;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& v)
{
    arg.beginStructure();
    arg >> v.width >> v.height >> v.data;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& v)
{
    arg.beginStructure();
    arg << v.iconName << v.pixmaps << v.title << v.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& v)
{
    arg.beginStructure();
    arg >> v.iconName >> v.pixmaps >> v.title >> v.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const Layout& v)
{
    arg.beginStructure();
    arg << v.id << v.properties;
    // A D-Bus signature cannot describe a type that contains itself, so children travel as an
    // array of variants, each wrapping a Layout. Naming the element type up front gives the array
    // its signature "av" even when there are no children.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QDBusVariant& child : v.children)
        arg << child;
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Layout& v)
{
    arg.beginStructure();
    arg >> v.id >> v.properties;
    // The caller may pass a Layout that already has children; without the clear, the ones read
    // here would be added to them.
    v.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        v.children.append(child);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ItemProperties& v)
{
    arg.beginStructure();
    arg << v.id << v.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ItemProperties& v)
{
    arg.beginStructure();
    arg >> v.id >> v.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ItemPropertyNames& v)
{
    arg.beginStructure();
    arg << v.id << v.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ItemPropertyNames& v)
{
    arg.beginStructure();
    arg >> v.id >> v.names;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& v)
{
    arg.beginStructure();
    arg << v.id << v.eventId << v.data << v.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& v)
{
    arg.beginStructure();
    arg >> v.id >> v.eventId >> v.data >> v.timestamp;
    arg.endStructure();
    return arg;
}

// QtDBus can only marshal a custom type once it is registered, so start() calls this before it
// exports the objects. The list types are registered in their own right, as they appear in
// properties, arguments and signals.
void registerTypes()
{
    qDBusRegisterMetaType<Pixmap>();
    qDBusRegisterMetaType<Pixmaps>();
    qDBusRegisterMetaType<ToolTip>();
    qDBusRegisterMetaType<Layout>();
    qDBusRegisterMetaType<ItemProperties>();
    qDBusRegisterMetaType<ItemPropertiesList>();
    qDBusRegisterMetaType<ItemPropertyNames>();
    qDBusRegisterMetaType<ItemPropertyNamesList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEvents>();
    qDBusRegisterMetaType<QList<QStringList>>();
}

// Gives one inner list per chord, modifiers first and the key last. "Ctrl+Shift+Q" becomes
// [[Control, Shift, Q]], and the two-chord "Ctrl+K, Ctrl+C" becomes [[Control, K], [Control, C]].
QList<QStringList> shortcutKeys(const QString& shortcut)
{
    QList<QStringList> out;
    if (shortcut.isEmpty())
        return out;
    const QKeySequence sequence = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QStringList keys;
        // The menu protocol's modifier names, which differ from Qt's words.
        const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
        if (mods & Qt::ControlModifier)
            keys << QStringLiteral("Control");
        if (mods & Qt::AltModifier)
            keys << QStringLiteral("Alt");
        if (mods & Qt::ShiftModifier)
            keys << QStringLiteral("Shift");
        if (mods & Qt::MetaModifier)
            keys << QStringLiteral("Super");
        keys << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        out << keys;
    }
    return out;
}

namespace {

// Renders the icon once per size into the wire's pixel layout. A null icon gives an empty list.
Pixmaps pixmapsOf(const QIcon& icon)
{
    Pixmaps out;
    if (icon.isNull())
        return out;
    // An icon may name no sizes, as one drawn by an engine on demand can; three fixed sizes are
    // then rendered so that the host still gets something to choose from.
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(22, 22), QSize(32, 32), QSize(48, 48)};
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // Width and height come from the rendered image, not from the size asked for, since QIcon
        // may return another size. The buffer holds four bytes a pixel, 1936 for 22 by 22, and can
        // start uninitialized because the loops below write all of it.
        Pixmap pixmap{image.width(), image.height(), QByteArray(image.width() * image.height() * 4, Qt::Uninitialized)};
        auto* out32 = reinterpret_cast<quint32*>(pixmap.data.data());
        // Rows are read through constScanLine and written back to back. The pixel 0xFF112233 goes
        // out as the bytes FF 11 22 33 whatever the machine's own byte order.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out32++ = qToBigEndian<quint32>(line[x]);
        }
        out.append(pixmap);
    }
    return out;
}

} // namespace

} // namespace Sni

SniItemAdaptor::SniItemAdaptor(QObject* parent, StatusItem& item) : QDBusAbstractAdaptor(parent), m_item(item)
{
    connect(&item, &StatusItem::iconChanged, this, &SniItemAdaptor::NewIcon);
    // title() is derived from the tooltip, so a new tooltip means a new title too and the host is
    // told of both.
    connect(&item, &StatusItem::toolTipChanged, this, [this] {
        emit NewToolTip();
        emit NewTitle();
    });
}

QString SniItemAdaptor::title() const
{
    return m_item.toolTip().isEmpty() ? QCoreApplication::applicationName() : m_item.toolTip();
}

Sni::Pixmaps SniItemAdaptor::iconPixmap() const
{
    return Sni::pixmapsOf(m_item.icon());
}

Sni::ToolTip SniItemAdaptor::toolTip() const
{
    // The tooltip goes into the structure's title field; the icon and the longer text stay empty.
    return {QString(), {}, m_item.toolTip(), QString()};
}

QDBusObjectPath SniItemAdaptor::menu() const
{
    return QDBusObjectPath(QLatin1String(StatusNotifierItem::kMenuPath));
}

// Activate and ContextMenu lead to the same signal, which StatusNotifierItem passes on to its
// owner; nothing is opened here.
void SniItemAdaptor::Activate(int x, int y)
{
    emit popupRequested(QPoint(x, y));
}

void SniItemAdaptor::ContextMenu(int x, int y)
{
    emit popupRequested(QPoint(x, y));
}

// This and Scroll belong to the interface, so the host's calls are accepted, but they have no
// effect.
void SniItemAdaptor::SecondaryActivate(int, int)
{
}

void SniItemAdaptor::Scroll(int, const QString&)
{
}

DBusMenuAdaptor::DBusMenuAdaptor(QObject* parent, StatusItem& item) : QDBusAbstractAdaptor(parent), m_item(item)
{
    // The revision rises before the signal is sent, so the number announced is the one GetLayout
    // then returns. Parent 0 marks the whole menu as changed.
    connect(&item, &StatusItem::rowsChanged, this, [this] { emit LayoutUpdated(++m_revision, 0); });
    // One changed row is sent with its full properties, which spares the host a new layout. The
    // revision still rises, which AboutToShow relies on to notice the change.
    connect(&item, &StatusItem::rowChanged, this, [this](int index) {
        ++m_revision;
        const int id = Sni::menuId(index);
        emit ItemsPropertiesUpdated({{id, properties(id, {})}}, {});
    });
}

bool DBusMenuAdaptor::known(int id) const
{
    // The upper bound is inclusive because row ids start at 1: with three rows, 0 to 3 are known.
    return id >= 0 && id <= m_item.rows().size();
}

// Builds the full property map of a node, then narrows it to `names`; an empty list means no
// narrowing. Names the node does not have are left out, and an unknown id gives an empty map.
QVariantMap DBusMenuAdaptor::properties(int id, const QStringList& names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (known(id)) {
        const StatusMenuRow& row = m_item.rows().at(id - 1);
        if (row.separator) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), row.title);
            all.insert(QStringLiteral("enabled"), row.enabled);
            if (!row.shortcut.isEmpty())
                all.insert(QStringLiteral("shortcut"), QVariant::fromValue(Sni::shortcutKeys(row.shortcut)));
        }
    }
    if (names.isEmpty())
        return all;
    QVariantMap wanted;
    for (const QString& name : names) {
        if (all.contains(name))
            wanted.insert(name, all.value(name));
    }
    return wanted;
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, Sni::Layout& layout)
{
    // An unknown parent is answered with the root node instead of an error.
    layout = {known(parentId) ? parentId : 0, properties(known(parentId) ? parentId : 0, propertyNames), {}};
    // Rows have no children, so the depth matters only as zero or not: 0 gives the bare root,
    // while 1, 2 or -1 all give the root with its rows.
    if (layout.id == 0 && recursionDepth != 0) {
        for (int i = 0; i < m_item.rows().size(); ++i) {
            const int id = Sni::menuId(i);
            layout.children.append(
                QDBusVariant(QVariant::fromValue(Sni::Layout{id, properties(id, propertyNames), {}})));
        }
    }
    return m_revision;
}

Sni::ItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
{
    Sni::ItemPropertiesList out;
    // No ids means every node, the root included. In the explicit list below, unknown ids are
    // skipped.
    if (ids.isEmpty()) {
        for (int id = 0; id <= m_item.rows().size(); ++id)
            out.append({id, properties(id, propertyNames)});
        return out;
    }
    for (const int id : ids) {
        if (known(id))
            out.append({id, properties(id, propertyNames)});
    }
    return out;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name)
{
    return QDBusVariant(properties(id, {name}).value(name));
}

// Tells whether the id exists, not whether anything happened: an unknown id gives false, while the
// root and events other than "clicked" give true and do nothing.
bool DBusMenuAdaptor::runEvent(int id, const QString& eventId)
{
    if (!known(id) || id == 0)
        return known(id);
    if (eventId != QLatin1String("clicked"))
        return true;
    // The string id is copied now because the rows may have changed by the time the timer fires,
    // when the same index could mean another row. With the item as the timer's context, the call
    // is dropped if the item is destroyed first.
    const QString rowId = m_item.rows().at(id - 1).id;
    // After the reply: an action may open a window or quit, which must not hold up the host.
    QTimer::singleShot(0, &m_item, [item = &m_item, rowId] { item->choose(rowId); });
    return true;
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    runEvent(id, eventId);
}

// Runs the events in order and returns the ids that do not exist; one bad id does not stop the
// rest. With two rows, clicks on 1 and 7 choose row 1 and return [7].
QList<int> DBusMenuAdaptor::EventGroup(const Sni::MenuEvents& events)
{
    QList<int> errors;
    for (const Sni::MenuEvent& event : events) {
        if (!runEvent(event.id, event.eventId))
            errors.append(event.id);
    }
    return errors;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    // Only the root has anything to open.
    if (id != 0)
        return false;
    // Changes made by prepareMenu() reach the handlers connected in the constructor, which raise
    // m_revision. A different number afterwards therefore tells the host to fetch the layout
    // again.
    const uint before = m_revision;
    m_item.prepareMenu();
    return m_revision != before;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    QList<int> updates;
    for (const int id : ids) {
        if (!known(id))
            idErrors.append(id);
        else if (AboutToShow(id))
            updates.append(id);
    }
    return updates;
}

// Nothing touches the bus until start(). The item is held by reference, here and in the adaptors,
// so it must outlive this object.
StatusNotifierItem::StatusNotifierItem(StatusItem& item, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_item(item), m_bus(bus)
{
}

StatusNotifierItem::~StatusNotifierItem()
{
    // m_itemObject is set only after a complete export, so it also serves as the sign that there
    // is something to withdraw.
    if (m_itemObject) {
        m_bus.unregisterObject(QLatin1String(kItemPath));
        m_bus.unregisterObject(QLatin1String(kMenuPath));
        m_bus.unregisterService(m_service);
    }
}

bool StatusNotifierItem::watcherPresent(const QDBusConnection& bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(QLatin1String(kWatcher));
}

// Can be called again: once started it returns true at once, and after a failure it can be
// retried. `why` is written only on failure, but must then point to a string. Success means
// exported, not accepted; the watcher's answer comes later through registeredChanged().
bool StatusNotifierItem::start(QString* why)
{
    if (m_itemObject)
        return true;
    if (!m_bus.isConnected()) {
        *why = QStringLiteral("there is no session bus");
        return false;
    }
    Sni::registerTypes();
    // The counter keeps names apart within one process: with process id 4321 the first is
    // org.kde.StatusNotifierItem-4321-1 and the next ends in -2.
    static int count = 0;
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
    auto* itemObject = new QObject(this);
    auto* itemAdaptor = new SniItemAdaptor(itemObject, m_item);
    connect(itemAdaptor, &SniItemAdaptor::popupRequested, this, &StatusNotifierItem::popupRequested);
    auto* menuObject = new QObject(this);
    new DBusMenuAdaptor(menuObject, m_item);
    // The objects go first and the name last, so that anyone who sees the name appear finds the
    // objects already answering.
    if (!m_bus.registerObject(QLatin1String(kItemPath), itemObject, QDBusConnection::ExportAdaptors)
        || !m_bus.registerObject(QLatin1String(kMenuPath), menuObject, QDBusConnection::ExportAdaptors)
        || !m_bus.registerService(m_service)) {
        m_bus.unregisterObject(QLatin1String(kItemPath));
        delete itemObject;
        delete menuObject;
        *why = QStringLiteral("its objects could not be exported on the session bus");
        return false;
    }
    m_itemObject = itemObject;
    m_menuObject = menuObject;

    m_watcher = new QDBusServiceWatcher(
        QLatin1String(kWatcher), m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::registerWithWatcher);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setRegistered(false); });
    // The service watcher reports only changes, so a watcher that is already running has to be
    // tried directly.
    registerWithWatcher();
    return true;
}

// Asks asynchronously, so a slow or absent watcher does not block the caller. Only the bus name is
// sent.
void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kWatcher), QStringLiteral("/StatusNotifierWatcher"),
                                       QLatin1String(kWatcher), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        // No watcher yet is the usual case; it is followed by name and tried again then.
        // Every answer is told, a refusal too: the owner falls back to the tray then.
        m_registered = !reply->isError();
        emit registeredChanged();
    });
}

// Used when the watcher leaves the bus. Unlike an answer to a registration, it signals only a real
// change.
void StatusNotifierItem::setRegistered(bool registered)
{
    if (registered == m_registered)
        return;
    m_registered = registered;
    emit registeredChanged();
}

} // namespace Platform
