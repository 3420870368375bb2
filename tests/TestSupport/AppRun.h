#pragma once

#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// Running the built program on the test X display: child processes that end with the test,
// a throwaway home, screenshots of the whole screen and xdotool.
namespace Testing {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// A throwaway home with the XDG folders under it, for a program run on the test display.
struct AppHome {
    QTemporaryDir root;

    QString path() const { return root.path(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path());
        env.insert("XDG_CONFIG_HOME", path() + "/.config");
        env.insert("XDG_STATE_HOME", path() + "/.local/state");
        env.insert("XDG_CACHE_HOME", path() + "/.cache");
        env.insert("XDG_DATA_HOME", path() + "/.local/share");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", "1");
        env.remove("TERM_PROGRAM");
        return env;
    }
};

/// The whole screen, saved as `dir`/`name`.png and read back.
inline QImage shootScreen(const QString& dir, const QString& name)
{
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    QFile::remove(path);
    QProcess import;
    import.start("import", {"-window", "root", path});
    import.waitForFinished(10000);
    return QImage(path);
}

inline bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start("xdotool", arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace Testing
