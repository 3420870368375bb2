#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The session rows of the agents page as a list whose items keep their identity by session
/// id, so views can animate rows that come and go instead of rebuilding the list.
class SessionRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AgentsPageModel")

public:
    enum Role { RowRole = Qt::UserRole + 1, IdRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Takes the new rows (maps with an "id"): rows whose id went are removed, new ids are
    /// inserted where they stand, the others are updated in place. A change of order of the
    /// ids that stay resets the list.
    void assign(const QVariantList& rows);

    QStringList ids() const;

private:
    static QString idOf(const QVariant& row);

    QVariantList m_rows;
};
