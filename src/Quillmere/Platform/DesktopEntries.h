#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

/// Installed applications as the XDG desktop entries describe them. GUI thread only.
class DesktopEntries {
public:
    /// What an installed application's entry says about it.
    struct Entry {
        /// The file the entry was read from.
        QString path;
        /// The Icon= value: a theme icon name or an absolute file path; may be empty.
        QString icon;
        /// The Exec= value with the string escapes resolved; may be empty.
        QString exec;
    };

    virtual ~DesktopEntries() = default;

    /// The entry of a desktop id ("org.gnome.Terminal" for org.gnome.Terminal.desktop), or
    /// none when no such application is installed.
    virtual std::optional<Entry> find(const QString& desktopId) const = 0;
    /// The icon an entry names; a null icon when it names none or the icon cannot be found.
    virtual QIcon icon(const Entry& entry) const = 0;
    /// The installed application the desktop opens files of `mimeType` with; none when no
    /// default is set or the one set is not installed.
    virtual std::optional<Entry> defaultFor(const QString& mimeType) const;
    /// The first installed application whose Categories= lists `category`.
    virtual std::optional<Entry> firstInCategory(const QString& category) const;

    /// The program and arguments of an Exec= value, with its quoting undone and every field
    /// code (%f, %U, %i, …) left out: how to start the application without files. Empty when
    /// the value is malformed or names no program.
    static QStringList commandLine(const QString& exec);

    /// The desktops the session runs, as $XDG_CURRENT_DESKTOP names them, most specific first
    /// ("ubuntu", "GNOME"); names that could not be part of a file name are left out.
    static QStringList currentDesktops();

    /// The source in use: the XDG lookup of the environment unless a test installed another.
    static DesktopEntries& instance();
    /// Installs `entries` (nullptr restores the XDG lookup). The caller keeps ownership.
    static void setInstance(DesktopEntries* entries);
    /// Grows by one on every setInstance(), so caches can tell that their source changed.
    static quint64 generation();
};

/// The freedesktop lookup: <id>.desktop under "applications" in $XDG_DATA_HOME (default
/// ~/.local/share), then in each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
/// Default applications come from the mimeapps.list files: the desktop's own
/// (<desktop>-mimeapps.list, for each name in $XDG_CURRENT_DESKTOP) before the common one,
/// in $XDG_CONFIG_HOME (default ~/.config), each folder of $XDG_CONFIG_DIRS (default
/// /etc/xdg), then the applications folder of each data folder.
/// The folders are read from the environment when the object is made.
class XdgDesktopEntries final : public DesktopEntries {
public:
    XdgDesktopEntries();

    std::optional<Entry> find(const QString& desktopId) const override;
    QIcon icon(const Entry& entry) const override;
    std::optional<Entry> defaultFor(const QString& mimeType) const override;
    std::optional<Entry> firstInCategory(const QString& category) const override;

    /// The data folders searched, most important first.
    QStringList dataDirs() const { return m_dataDirs; }
    /// The mimeapps.list files read, most important first (they need not exist).
    QStringList mimeAppsFiles() const { return m_mimeAppsFiles; }

    /// The Icon= value of the [Desktop Entry] group of an entry's text; none when the text is
    /// not an application entry or the entry is marked Hidden (deleted by the user).
    static std::optional<QString> parseIcon(const QByteArray& text);

private:
    QStringList m_dataDirs;
    QStringList m_mimeAppsFiles;
};

} // namespace Platform
