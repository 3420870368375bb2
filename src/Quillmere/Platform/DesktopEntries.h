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
    };

    virtual ~DesktopEntries() = default;

    /// The entry of a desktop id ("org.gnome.Terminal" for org.gnome.Terminal.desktop), or
    /// none when no such application is installed.
    virtual std::optional<Entry> find(const QString& desktopId) const = 0;
    /// The icon an entry names; a null icon when it names none or the icon cannot be found.
    virtual QIcon icon(const Entry& entry) const = 0;

    /// The source in use: the XDG lookup of the environment unless a test installed another.
    static DesktopEntries& instance();
    /// Installs `entries` (nullptr restores the XDG lookup). The caller keeps ownership.
    static void setInstance(DesktopEntries* entries);
    /// Grows by one on every setInstance(), so caches can tell that their source changed.
    static quint64 generation();
};

/// The freedesktop lookup: <id>.desktop under "applications" in $XDG_DATA_HOME (default
/// ~/.local/share), then in each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
/// The folders are read from the environment when the object is made.
class XdgDesktopEntries final : public DesktopEntries {
public:
    XdgDesktopEntries();

    std::optional<Entry> find(const QString& desktopId) const override;
    QIcon icon(const Entry& entry) const override;

    /// The data folders searched, most important first.
    QStringList dataDirs() const { return m_dataDirs; }

    /// The Icon= value of the [Desktop Entry] group of an entry's text; none when the text is
    /// not an application entry or the entry is marked Hidden (deleted by the user).
    static std::optional<QString> parseIcon(const QByteArray& text);

private:
    QStringList m_dataDirs;
};

} // namespace Platform
