#pragma once

#include <QUrl>
#include <QUuid>

/// One drawer entry.
struct ShelfItem {
    QUuid id;
    QUrl url;
};
