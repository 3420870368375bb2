#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

class FileShelf;

/// The drawer as a list model for the tray: rows are inserted and removed as files come
/// and go, and a change of selection only updates the rows, so tiles keep their pictures
/// and animate only when the drawer's files change. Roles: "fileId", "url", "name",
/// "selected", "uriList". GUI thread only.
class ShelfModel final : public QAbstractListModel {
public:
    explicit ShelfModel(FileShelf& shelf);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    enum Role { FileId = Qt::UserRole + 1, Url, Name, Selected, UriList };
    void follow();

    FileShelf& m_shelf;
    /// The ids as the views last heard of them.
    QList<QUuid> m_ids;
};
