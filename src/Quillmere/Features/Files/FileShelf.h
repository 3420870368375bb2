#pragma once

#include "Features/Files/ShelfItem.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The file drawer; the Shell makes one for the process.
class FileShelf final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// QML would make its own default-constructed one in place of the engine's; hence no default.
    explicit FileShelf(QObject* parent);
    /// The QML singleton: the engine's FileShelf (see Platform::QmlInstances).
    static FileShelf* create(QQmlEngine* engine, QJSEngine*);

    QList<ShelfItem> items() const { return m_items; }

signals:
    void itemsChanged();

private:
    QList<ShelfItem> m_items;
};
