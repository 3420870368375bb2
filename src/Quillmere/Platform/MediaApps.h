#pragma once

#include <QString>

#include <optional>

namespace Platform {

/// Which application a media player or a program that sends audio is, named by the
/// identifier the now-playing tables use for it (the same application on every system
/// keeps one identifier: Spotify is "com.spotify.client" wherever it runs). Plain data;
/// any thread.
namespace MediaApps {

struct App {
    QString id;
    bool browser = false; ///< its media come from web pages
};

/// A media player by its bus name and its desktop entry (either may be enough).
std::optional<App> forPlayer(const QString& busName, const QString& desktopEntry);
/// A program by the file name of its executable or its window class.
std::optional<App> forProgram(const QString& program);

/// The identifier of any media player: the known one, else its desktop entry, else the
/// part of its bus name that names it ("org.mpris.MediaPlayer2.foo.instance7" gives "foo").
QString playerId(const QString& busName, const QString& desktopEntry);

} // namespace MediaApps

} // namespace Platform
