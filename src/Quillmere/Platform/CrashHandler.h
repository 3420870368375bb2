#pragma once

#include <QString>

namespace Platform::CrashHandler {

/// Makes the program write a small crash report of its own when SIGSEGV, SIGBUS, SIGILL,
/// SIGFPE or SIGABRT strikes: the version, the program file, the signal, the time, the process
/// id and a backtrace, in `folder` (created 0700) as "Quillmere-<time>-<pid>.crash" (0600);
/// then the signal takes its default course (the process ends as it would have). The report
/// is written with async-signal-safe calls only, into a path prepared here. The calling
/// thread gets an alternate signal stack, so a stack overflow on it is reported as well; other
/// threads are reported unless their own stack overflowed. Call once, early, on the GUI
/// thread. False (and a log line) when the folder cannot be made.
bool install(const QString& folder, const QString& version);

} // namespace Platform::CrashHandler
