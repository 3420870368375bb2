/*
 * Builds the program's folder paths from the environment and creates folders on request. The
 * config, state and cache folders share one rule: an absolute XDG variable wins, otherwise a
 * fallback below the home folder. Asking for a path creates nothing, so the folder may not exist
 * yet.
 */
#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace Platform::Paths {

namespace {
QString xdg(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return home() + QLatin1Char('/') + fallbackUnderHome;
}
} // namespace

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? QDir::homePath() : value;
}

QString configDir()
{
    return xdg("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/quillmere");
}

QString stateDir()
{
    return xdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/quillmere");
}

QString cacheDir()
{
    return xdg("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/quillmere");
}

QString dotDir()
{
    return home() + QStringLiteral("/.quillmere");
}

QString outputDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/quillmere");
    return cacheDir() + QStringLiteral("/out");
}

bool ensureDir(const QString& path, int mode)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    // Parents come first because mkdir makes one level only. The recursion ends at a folder that
    // exists or at the root, which is its own parent.
    if (parent != path && !ensureDir(parent, mode))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0)
        return true;
    // The folder may have appeared since the first check, which counts as success.
    return QFileInfo(path).isDir();
}

} // namespace Platform::Paths
