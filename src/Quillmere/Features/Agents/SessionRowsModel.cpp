#include "Features/Agents/SessionRowsModel.h"

#include <QSet>

int SessionRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == RowRole)
        return m_rows[index.row()];
    if (role == IdRole)
        return idOf(m_rows[index.row()]);
    return {};
}

QHash<int, QByteArray> SessionRowsModel::roleNames() const
{
    return {{RowRole, "row"}, {IdRole, "sessionId"}};
}

QString SessionRowsModel::idOf(const QVariant& row)
{
    return row.toMap().value(QStringLiteral("id")).toString();
}

QStringList SessionRowsModel::ids() const
{
    QStringList out;
    for (const QVariant& row : m_rows)
        out.append(idOf(row));
    return out;
}

void SessionRowsModel::assign(const QVariantList& rows)
{
    QStringList next;
    for (const QVariant& row : rows)
        next.append(idOf(row));
    const QSet<QString> nextSet(next.begin(), next.end());

    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!nextSet.contains(idOf(m_rows[i]))) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }

    const QStringList kept = ids();
    QStringList keptInNext;
    for (const QString& id : next) {
        if (kept.contains(id))
            keptInNext.append(id);
    }
    if (kept != keptInNext) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < m_rows.size() && idOf(m_rows[i]) == next[i]) {
            if (m_rows[i] != rows[i]) {
                m_rows[i] = rows[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        m_rows.insert(i, rows[i]);
        endInsertRows();
    }
}
