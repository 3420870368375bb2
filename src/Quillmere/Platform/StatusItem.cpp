/*
 * Holds the icon, tool tip and menu rows as plain data and announces changes by signal, so a
 * backend can redraw from the getters. Picks travel the other way: choose() checks the id against
 * the current rows and emits chosen for the owner.
 */
#include "Platform/StatusItem.h"

namespace Platform {

StatusItem::StatusItem(QObject* parent) : QObject(parent)
{
}

void StatusItem::setIcon(const QIcon& icon)
{
    // QIcon has no equality comparison, so every call signals, unlike setToolTip().
    m_icon = icon;
    emit iconChanged();
}

void StatusItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    emit toolTipChanged();
}

void StatusItem::setRows(const QList<StatusMenuRow>& rows)
{
    m_rows = rows;
    emit rowsChanged();
}

void StatusItem::setTitle(const QString& id, const QString& title)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id && !m_rows[i].separator) {
            if (m_rows[i].title == title)
                return;
            m_rows[i].title = title;
            emit rowChanged(i);
            return;
        }
    }
}

const StatusMenuRow* StatusItem::row(const QString& id) const
{
    for (const StatusMenuRow& row : m_rows) {
        if (!row.separator && row.id == id)
            return &row;
    }
    // The pointer refers into m_rows and lasts only until the rows are next changed.
    return nullptr;
}

void StatusItem::prepareMenu()
{
    emit aboutToShowMenu();
}

bool StatusItem::choose(const QString& id)
{
    const StatusMenuRow* picked = row(id);
    if (!picked || !picked->enabled)
        return false;
    // The signal may replace the rows; the id is copied first.
    const QString chosenId = picked->id;
    emit chosen(chosenId);
    return true;
}

} // namespace Platform
