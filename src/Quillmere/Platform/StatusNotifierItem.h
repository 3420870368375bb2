#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QString>

class QDBusServiceWatcher;

namespace Platform {

class StatusItem;

/// Shows a StatusItem in a StatusNotifier host (the Plasma, XFCE and LXQt panels, GNOME's
/// AppIndicator extension): the item and its menu are exported on the bus and registered
/// with org.kde.StatusNotifierWatcher, now and whenever a watcher appears; the host draws
/// the menu itself from the exported layout.
class StatusNotifierItem final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kMenuPath = "/MenuBar";

    StatusNotifierItem(StatusItem& item, const QDBusConnection& bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    /// Exports the item and the menu and follows the watcher. False (with `*why`, worded to
    /// follow "because") when the bus refuses.
    bool start(QString* why);
    /// Whether a watcher has accepted the item.
    bool isRegistered() const { return m_registered; }
    /// The bus name the item is exported under.
    const QString& serviceName() const { return m_service; }
    /// Whether a watcher is on `bus` now (one call to the bus).
    static bool watcherPresent(const QDBusConnection& bus);

signals:
    /// After each answer of the watcher and when it goes.
    void registeredChanged();
    /// The host asked for the menu at a point on the screen (Activate, ContextMenu).
    void popupRequested(const QPoint& pos);

private:
    void registerWithWatcher();
    void setRegistered(bool registered);

    StatusItem& m_item;
    QDBusConnection m_bus;
    QString m_service;
    QObject* m_itemObject = nullptr;
    QObject* m_menuObject = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_registered = false;
};

} // namespace Platform
