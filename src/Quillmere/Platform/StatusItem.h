#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

namespace Platform {

/// One row of the status item's menu.
struct StatusMenuRow {
    QString id;
    QString title;
    /// The key in the desktop's words ("Ctrl+Q"), drawn at the right; empty for none.
    QString shortcut;
    bool enabled = true;
    bool separator = false;

    /// A divider line between groups of rows.
    static StatusMenuRow divider() { return {QString(), QString(), QString(), false, true}; }
    bool operator==(const StatusMenuRow&) const = default;
};

/// The icon in the desktop's panel with its menu, described as data. The owner sets the
/// icon, tool tip and rows and answers `chosen`; a backend shows it and reports picks.
/// This base shows nothing: tests use it as it is, the program uses `SystemStatusItem`.
class StatusItem : public QObject {
    Q_OBJECT

public:
    explicit StatusItem(QObject* parent = nullptr);

    const QIcon& icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& text);
    const QList<StatusMenuRow>& rows() const { return m_rows; }
    void setRows(const QList<StatusMenuRow>& rows);
    /// Retitles the row `id`; rowChanged follows only a real change.
    void setTitle(const QString& id, const QString& title);
    /// The row `id`, or nullptr.
    const StatusMenuRow* row(const QString& id) const;

    /// A backend calls this just before the menu shows, so the owner can refresh the rows.
    void prepareMenu();
    /// A backend calls this when a row is picked. Unknown, disabled and divider rows are
    /// refused (false) without a signal.
    bool choose(const QString& id);

    /// Whether a tray or panel shows the item now.
    virtual bool isAvailable() const { return false; }
    /// Where the icon is on the screen, when the backend knows it.
    virtual QRect geometry() const { return {}; }
    /// Starts showing the item wherever the session allows.
    virtual void show() { }
    /// Opens the menu with its corner at `pos` (global), as a click on the icon does.
    virtual void popupMenu(const QPoint& pos) { Q_UNUSED(pos); }

signals:
    void iconChanged();
    void toolTipChanged();
    /// The rows as a whole were replaced.
    void rowsChanged();
    void rowChanged(int index);
    void chosen(const QString& id);
    void aboutToShowMenu();
    void availableChanged();

private:
    QIcon m_icon;
    QString m_toolTip;
    QList<StatusMenuRow> m_rows;
};

} // namespace Platform
