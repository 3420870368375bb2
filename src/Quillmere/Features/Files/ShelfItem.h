/*
 * Pairs a file's address with the id that identifies its entry.
 */
#pragma once

#include <QUrl>
#include <QUuid>

/// One drawer entry.
struct ShelfItem {
    QUuid id;
    QUrl url;

    bool operator==(const ShelfItem&) const = default;
};
