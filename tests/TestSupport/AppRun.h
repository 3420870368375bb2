#pragma once

#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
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

/// The longest run of rows near the top of the screen that are mostly dark across 250 px
/// either side of its centre: the height of a notch at least 500 px wide (the closed pill is
/// narrower, the search wider). Mostly, because the search field's texts are lit. The
/// floating pill hangs a few pixels below the top edge.
inline int wideNotchDepth(const QImage& shot)
{
    const auto dark = [](QRgb c) { return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24; };
    const int left = shot.width() / 2 - 250;
    const int right = shot.width() / 2 + 250;
    int best = 0;
    int run = 0;
    for (int y = 0; y < qMin(shot.height(), 400); ++y) {
        int darkPixels = 0;
        for (int x = left; x <= right; ++x)
            darkPixels += dark(shot.pixel(x, y)) ? 1 : 0;
        run = darkPixels * 10 >= (right - left + 1) * 6 ? run + 1 : 0;
        best = qMax(best, run);
    }
    return best;
}

/// What a program printed, once it ended (at most 10 s).
inline QString runText(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A window's outer frame as xwininfo reports it: its client rectangle grown by
/// _NET_FRAME_EXTENTS; invalid while the window manager has not framed it.
inline QRect windowFrame(const QString& id)
{
    const QString info = runText("xwininfo", {"-id", id});
    const auto field = [&](const QString& name) {
        const int at = info.indexOf(name);
        return at < 0 ? -1 : info.mid(at + name.size()).section('\n', 0, 0).trimmed().toInt();
    };
    const QString extents = runText("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).section('=', 1).trimmed();
    const QStringList e = extents.split(',', Qt::SkipEmptyParts);
    if (e.size() != 4)
        return {};
    const int left = e[0].trimmed().toInt(), right = e[1].trimmed().toInt();
    const int top = e[2].trimmed().toInt(), bottom = e[3].trimmed().toInt();
    return QRect(field("Absolute upper-left X:") - left, field("Absolute upper-left Y:") - top,
                 field("Width:") + left + right, field("Height:") + top + bottom);
}

inline bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start("xdotool", arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace Testing
