#pragma once

#include "Platform/DesktopEntries.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

/// Sets one environment variable for a scope (a null value unsets it).
struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    ~EnvGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};

/// A temporary user data folder and one system data folder, named by XDG_DATA_HOME and
/// XDG_DATA_DIRS, and the same pair of config folders (XDG_CONFIG_HOME, XDG_CONFIG_DIRS)
/// while the fixture lives; no current desktop is named. install() makes a fresh XDG lookup
/// of those folders, entries() the one made last.
class XdgFixture {
public:
    XdgFixture()
        : m_home("HOME", (m_dir.path() + "/home").toUtf8()),
          m_dataHome("XDG_DATA_HOME", (m_dir.path() + "/data-home").toUtf8()),
          m_dataDirs("XDG_DATA_DIRS", (m_dir.path() + "/data-sys").toUtf8()),
          m_configHome("XDG_CONFIG_HOME", (m_dir.path() + "/config-home").toUtf8()),
          m_configDirs("XDG_CONFIG_DIRS", (m_dir.path() + "/config-sys").toUtf8()),
          m_desktop("XDG_CURRENT_DESKTOP", QByteArray())
    {
    }

    QString root() const { return m_dir.path(); }
    QString homeDir() const { return m_dir.path() + "/data-home/applications"; }
    QString systemDir() const { return m_dir.path() + "/data-sys/applications"; }
    QString configHome() const { return m_dir.path() + "/config-home"; }
    QString configSystem() const { return m_dir.path() + "/config-sys"; }

    void writeFile(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    void writeEntry(const QString& dir, const QString& id, const QString& lines)
    {
        writeFile(dir + "/" + id + ".desktop",
                  ("[Desktop Entry]\nType=Application\nName=" + id + "\n" + lines + "\n").toUtf8());
    }
    /// A solid square PNG under the fixture's root; returns its absolute path.
    QString writeIcon(const QString& relative, const QColor& colour)
    {
        const QString path = m_dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }
    /// An installed application with a solid icon of `colour`.
    void installApp(const QString& desktopId, const QColor& colour)
    {
        writeEntry(systemDir(), desktopId, "Icon=" + writeIcon("icons/" + desktopId + ".png", colour));
    }
    Platform::XdgDesktopEntries& install()
    {
        m_entries = std::make_unique<Platform::XdgDesktopEntries>();
        return *m_entries;
    }
    Platform::XdgDesktopEntries& entries() { return *m_entries; }

private:
    QTemporaryDir m_dir;
    EnvGuard m_home, m_dataHome, m_dataDirs, m_configHome, m_configDirs, m_desktop;
    std::unique_ptr<Platform::XdgDesktopEntries> m_entries;
};
