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
    // Linear in the rows: every lookup goes through a hash of the new ids.
    QStringList next;
    next.reserve(rows.size());
    QHash<QString, qsizetype> nextIndex;
    nextIndex.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        next.append(idOf(rows[i]));
        nextIndex.insert(next.last(), i);
    }

    // Rows whose id went, a run of neighbours at a time, from the end.
    for (qsizetype last = m_rows.size() - 1; last >= 0;) {
        if (nextIndex.contains(idOf(m_rows[last]))) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !nextIndex.contains(idOf(m_rows[first - 1])))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // The ids that stay must keep their order, else the list starts over.
    qsizetype previous = -1;
    for (const QVariant& row : std::as_const(m_rows)) {
        const qsizetype at = nextIndex.value(idOf(row));
        if (at < previous) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        previous = at;
    }

    // The new rows are merged in, a run of neighbours at a time, into a list built once.
    QVariantList merged;
    merged.reserve(rows.size());
    qsizetype old = 0;
    for (qsizetype i = 0; i < rows.size();) {
        if (old < m_rows.size() && idOf(m_rows[old]) == next[i]) {
            merged.append(m_rows[old++]);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < rows.size() && !(old < m_rows.size() && idOf(m_rows[old]) == next[end]))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            merged.append(rows[k]);
        // The rows not yet merged follow the inserted ones.
        QVariantList rest = m_rows.mid(old);
        m_rows = merged;
        m_rows.append(rest);
        old = merged.size();
        endInsertRows();
        i = end;
    }

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (m_rows[i] != rows[i]) {
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}
