#pragma once

#include "Features/Files/ShelfItem.h"

#include <QList>
#include <QObject>

/// The file drawer, held for the process as Services::shelf().
class FileShelf final : public QObject {
    Q_OBJECT

public:
    explicit FileShelf(QObject* parent = nullptr);

    QList<ShelfItem> items() const { return m_items; }

signals:
    void itemsChanged();

private:
    QList<ShelfItem> m_items;
};
