#pragma once

#include "Features/Files/ShelfItem.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class DeviceShare;
class FileActions;
class UserDefaults;
} // namespace Platform

/// The file drawer: references to files dropped on the notch, kept across launches as plain
/// paths in the preferences. It never copies, moves or opens the files. The Shell makes one
/// for the process. GUI thread only.
class FileShelf final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList itemList READ itemList NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY itemsChanged)
    /// The drawer's files as a list model (ShelfModel), for the tray.
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)

public:
    /// The preference holding the drawer: the files' paths, oldest first.
    static constexpr const char* kKey = "shelfPaths";

    /// What the drawer hands its files to; either may be missing.
    struct Wires {
        Platform::FileActions* files = nullptr;
        Platform::DeviceShare* devices = nullptr;
    };

    /// Loads the drawer from `defaults`, leaving out files that no longer exist.
    FileShelf(Platform::UserDefaults& defaults, Wires wires, QObject* parent = nullptr);
    explicit FileShelf(Platform::UserDefaults& defaults, QObject* parent = nullptr);
    /// The QML singleton: the engine's FileShelf (see Platform::QmlInstances).
    static FileShelf* create(QQmlEngine* engine, QJSEngine*);

    QList<ShelfItem> items() const { return m_items; }
    QSet<QUuid> selection() const { return m_selection; }
    int count() const { return int(m_items.size()); }
    int selectedCount() const { return int(m_selection.size()); }
    /// Whether files can be sent to a device from this computer.
    bool canSend() const;
    QAbstractItemModel* model() const { return m_model; }
    /// For the views: per item its "id", "url", "path", "name", whether it is "selected", and
    /// "uriList", the text/uri-list a drag of it carries.
    QVariantList itemList() const;

    /// Appends the local files not yet in the drawer (each once, in the given order), saves,
    /// and logs how many were added.
    void add(const QList<QUrl>& urls);
    /// Removes the item with `id` from the drawer and the selection; saves.
    void remove(const QUuid& id);
    Q_INVOKABLE void remove(const QString& id) { remove(QUuid::fromString(id)); }
    /// Empties the drawer and the selection; saves.
    Q_INVOKABLE void clear();
    /// Selects the item with `id`, or deselects it when it is selected.
    void toggle(const QUuid& id);
    Q_INVOKABLE void toggle(const QString& id) { toggle(QUuid::fromString(id)); }
    /// Opens the item's file with the desktop's default application.
    Q_INVOKABLE void open(const QString& id) const;
    /// Shows the item's file in the file manager.
    Q_INVOKABLE void reveal(const QString& id) const;
    /// Sends files to a nearby device: straight away when one device is reachable; with
    /// several, deviceChoiceNeeded() asks which one and sendTo() finishes. Nothing happens
    /// for no files or when sending is unavailable; no reachable device is one log line.
    void send(const QList<QUrl>& urls);
    /// Sends targets().
    Q_INVOKABLE void sendTargets() { send(targets()); }
    /// Sends the one item's file.
    Q_INVOKABLE void sendItem(const QString& id);
    /// Sends files dropped on the send tile; they do not join the drawer.
    Q_INVOKABLE void sendDropped(const QList<QUrl>& urls);
    /// Sends the files waiting for a device choice to the device `deviceId`.
    Q_INVOKABLE void sendTo(const QString& deviceId);
    /// Shows these files in place of the drawer without storing them; the user's own entries
    /// stay stored, and come back with endDemo().
    void showDemo(const QList<QUrl>& urls);
    /// Shows the user's own entries again after showDemo().
    void endDemo();

    /// The selected files in drawer order; all files when none of them is selected.
    QList<QUrl> targets() const;

signals:
    void itemsChanged();
    void selectionChanged();
    /// Several devices are reachable: each entry has its "id" and "name".
    void deviceChoiceNeeded(const QVariantList& devices);

private:
    void save();
    QList<ShelfItem> ownItems() const;
    const ShelfItem* find(const QString& id) const;
    void deliver(const QList<QUrl>& urls, const QString& deviceId);

    Platform::UserDefaults& m_defaults;
    Wires m_wires;
    QAbstractItemModel* m_model = nullptr;
    /// Files waiting for the user to choose a device.
    QList<QUrl> m_pendingSend;
    QList<ShelfItem> m_items;
    QSet<QUuid> m_selection;
    /// Ids of the shown items that are demo files, never stored.
    QSet<QUuid> m_demoIds;
    /// The user's entries while a demo is on show in their place.
    QList<ShelfItem> m_hidden;
};
