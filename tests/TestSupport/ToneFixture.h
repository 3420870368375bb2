#pragma once

#include <QString>

namespace Testing {

/// Writes a 16-bit mono WAV file of a sine tone whose tags give a title, an artist and an
/// album, as players read them. False when the file cannot be written.
bool writeTone(const QString& path, const QString& title, const QString& artist, const QString& album,
               int seconds = 20, double hertz = 440);

/// True when mpv and its MPRIS plugin are installed.
bool mpvWithMprisInstalled();

} // namespace Testing
