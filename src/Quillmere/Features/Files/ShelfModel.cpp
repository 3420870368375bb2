/*
 * Mirrors the shelf's items as list rows. The model stores ids alone, and data() looks the rest up
 * in the shelf at each call. When the shelf reports a change, follow() compares the new ids with
 * the stored ones and announces the smallest change it recognises: an append, removals or a reset.
 * A selection change refreshes one role and leaves the rows in place.
 */
#include "Features/Files/ShelfModel.h"

#include "Features/Files/FileShelf.h"
#include "Platform/FileActions.h"

namespace {

QList<QUuid> idsOf(const QList<ShelfItem>& items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const ShelfItem& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

ShelfModel::ShelfModel(FileShelf& shelf) : QAbstractListModel(&shelf), m_shelf(shelf), m_ids(idsOf(shelf.items()))
{
    connect(&shelf, &FileShelf::itemsChanged, this, &ShelfModel::follow);
    connect(&shelf, &FileShelf::selectionChanged, this, [this] {
        // With no rows the last index would be -1, so an empty list emits nothing.
        if (!m_ids.isEmpty())
            emit dataChanged(index(0), index(int(m_ids.size()) - 1), {Selected});
    });
}

void ShelfModel::follow()
{
    const QList<QUuid> now = idsOf(m_shelf.items());
    if (now == m_ids)
        return;
    // Files appended at the end, or some taken out with the rest in order: row changes the
    // views can animate. Anything else (a demo, a restore) starts the list afresh.
    if (now.size() > m_ids.size() && now.mid(0, m_ids.size()) == m_ids) {
        // Both ends are inclusive: [a, b] growing to [a, b, c, d] announces rows 2 to 3.
        beginInsertRows({}, int(m_ids.size()), int(now.size()) - 1);
        m_ids = now;
        endInsertRows();
        return;
    }
    QList<QUuid> kept = m_ids;
    kept.removeIf([&now](const QUuid& id) { return !now.contains(id); });
    if (kept == now) {
        // From the last row up, so a removal does not shift the rows still to be checked.
        for (int row = int(m_ids.size()) - 1; row >= 0; --row) {
            if (now.contains(m_ids[row]))
                continue;
            beginRemoveRows({}, row, row);
            m_ids.removeAt(row);
            endRemoveRows();
        }
        return;
    }
    // For example [a, b] becoming [b, c]: the kept [b] is not the new list, and nothing was purely
    // appended.
    beginResetModel();
    m_ids = now;
    endResetModel();
}

int ShelfModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant ShelfModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid id = m_ids[index.row()];
    for (const ShelfItem& item : m_shelf.items()) {
        if (item.id != id)
            continue;
        switch (role) {
        case FileId:
            return item.id.toString(QUuid::WithoutBraces);
        case Url:
            return item.url;
        case Name:
            return item.url.fileName();
        case Selected:
            return m_shelf.selection().contains(item.id);
        case UriList:
            return QString::fromUtf8(Platform::FileActions::uriList({item.url}));
        default:
            return {};
        }
    }
    // The shelf can already have dropped an id that m_ids still holds until follow() runs.
    return {};
}

QHash<int, QByteArray> ShelfModel::roleNames() const
{
    return {{FileId, "fileId"}, {Url, "url"}, {Name, "name"}, {Selected, "selected"}, {UriList, "uriList"}};
}
