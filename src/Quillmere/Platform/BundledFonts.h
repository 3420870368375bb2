#pragma once

#include <QStringList>

namespace Platform {

/// The UI font (Inter) and the symbol font (Material Icons) ship inside the program, so a
/// start never waits on fontconfig to find them, and never gets the slow compressed copy
/// of the symbol font that some systems install beside the TrueType one.
namespace BundledFonts {

/// Hides the system's copies of the bundled families from fontconfig, so the font database
/// holds only the program's own (which it would otherwise pass over for the system's). Call
/// once, before the application object exists: fontconfig reads the system's fonts then.
void hideSystemCopies();

/// Registers every bundled face with the font database. Call once, after the application
/// object exists and before the first window. Returns the families that were registered.
QStringList load();

} // namespace BundledFonts
} // namespace Platform
