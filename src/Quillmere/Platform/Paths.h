#pragma once

#include <QString>

namespace Platform {

/// Where this program keeps its files. Every call reads the environment afresh
/// ($HOME and the XDG variables), so tests point it at a temporary home.
namespace Paths {

/// The user's home folder.
QString home();
/// $XDG_CONFIG_HOME/quillmere (default ~/.config/quillmere): the preferences file.
QString configDir();
/// $XDG_STATE_HOME/quillmere (default ~/.local/state/quillmere): the log file.
QString stateDir();
/// $XDG_CACHE_HOME/quillmere (default ~/.cache/quillmere).
QString cacheDir();
/// ~/.quillmere: the hook token, the installed hook script.
QString dotDir();
/// The per-user folder the developer commands may write into:
/// $XDG_RUNTIME_DIR/quillmere when the runtime folder exists, else cacheDir()/out.
QString outputDir();

/// Creates `path` and any missing parents with the given mode for the folders it makes.
bool ensureDir(const QString& path, int mode = 0700);

} // namespace Paths
} // namespace Platform
