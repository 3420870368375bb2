#pragma once

#include <QString>

namespace Platform {

/// Modules of our own that hold the code of large system libraries (FFmpeg, the calendar
/// server's client, libical, speech, the keyring, Qt Multimedia), loaded on first use so that a process that never
/// needs them never maps them. They are installed next to the program as ../lib/quillmere;
/// a build tree also finds them where they were built, so tests and `scripts/run` need no
/// install. A module, once loaded, stays loaded for the process: its functions may be
/// called from any thread.
namespace Modules {

/// The function `symbol` of module `name` (a file name without suffix, such as
/// "quillmere-video"), loading the module on the first call. Null when the module or the
/// symbol is missing; the first failure for each module is logged once, with `purpose`
/// saying what the user goes without ("show pictures of recordings").
void* resolve(const QString& name, const char* symbol, const QString& purpose);

/// Typed form of resolve().
template <typename Function> Function function(const QString& name, const char* symbol, const QString& purpose)
{
    return reinterpret_cast<Function>(resolve(name, symbol, purpose));
}

} // namespace Modules
} // namespace Platform
