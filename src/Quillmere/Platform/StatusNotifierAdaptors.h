#pragma once

// The wire of StatusNotifierItem: the two exported interfaces and their D-Bus structures.
// Only StatusNotifierItem.cpp and its tests include this.

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QVariantMap>

namespace Platform {

class StatusItem;

namespace Sni {

/// One icon size: ARGB32 pixels in network byte order, (iiay).
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray data;
};
using Pixmaps = QList<Pixmap>;

/// (sa(iiay)ss): icon name, pixmaps, title, text.
struct ToolTip {
    QString iconName;
    Pixmaps pixmaps;
    QString title;
    QString text;
};

/// A menu node, (ia{sv}av): the children are variants holding nodes.
struct Layout {
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

/// (ia{sv})
struct ItemProperties {
    int id = 0;
    QVariantMap properties;
};
using ItemPropertiesList = QList<ItemProperties>;

/// (ias)
struct ItemPropertyNames {
    int id = 0;
    QStringList names;
};
using ItemPropertyNamesList = QList<ItemPropertyNames>;

/// (isvu)
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& v);
QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& v);
QDBusArgument& operator<<(QDBusArgument& arg, const Layout& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, Layout& v);
QDBusArgument& operator<<(QDBusArgument& arg, const ItemProperties& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemProperties& v);
QDBusArgument& operator<<(QDBusArgument& arg, const ItemPropertyNames& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemPropertyNames& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& v);

/// Registers the structures with QtDBus; once is enough, more is harmless.
void registerTypes();

/// The menu's id of the row at `index`: 0 is the root, so rows count from 1.
inline int menuId(int index)
{
    return index + 1;
}

/// A key sequence in the desktop's words ("Ctrl+Q") as the menu's key list.
QList<QStringList> shortcutKeys(const QString& shortcut);

} // namespace Sni

/// org.kde.StatusNotifierItem on the item's object.
class SniItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(Platform::Sni::Pixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ iconName)
    Q_PROPERTY(QString AttentionIconName READ iconName)
    Q_PROPERTY(Platform::Sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)

public:
    SniItemAdaptor(QObject* parent, StatusItem& item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("quillmere"); }
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return {}; }
    Sni::Pixmaps iconPixmap() const;
    Sni::ToolTip toolTip() const;
    QDBusObjectPath menu() const;
    // The menu is all there is: hosts open it on a left click as well.
    bool itemIsMenu() const { return true; }

public slots:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewTitle();
    /// Not on the wire: Activate or ContextMenu asked for the menu at a point.
    void popupRequested(const QPoint& pos);

private:
    StatusItem& m_item;
};

/// com.canonical.dbusmenu on the menu's object.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    DBusMenuAdaptor(QObject* parent, StatusItem& item);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, Platform::Sni::Layout& layout);
    Platform::Sni::ItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const Platform::Sni::MenuEvents& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const Platform::Sni::ItemPropertiesList& updatedProps,
                                const Platform::Sni::ItemPropertyNamesList& removedProps);
    void ItemActivationRequested(int id, uint timestamp);

private:
    QVariantMap properties(int id, const QStringList& names) const;
    bool known(int id) const;
    bool runEvent(int id, const QString& eventId);

    StatusItem& m_item;
    uint m_revision = 1;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::Sni::Pixmap)
Q_DECLARE_METATYPE(Platform::Sni::ToolTip)
Q_DECLARE_METATYPE(Platform::Sni::Layout)
Q_DECLARE_METATYPE(Platform::Sni::ItemProperties)
Q_DECLARE_METATYPE(Platform::Sni::ItemPropertyNames)
Q_DECLARE_METATYPE(Platform::Sni::MenuEvent)
