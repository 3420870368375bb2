#pragma once

// The boundary between EdsCalendarSource and the module that holds the calendar server's
// client (libecal and what it brings), loaded when the source first connects.

#include "Platform/CalendarTypes.h"

#include <QByteArray>

#include <functional>

namespace Platform::CalendarModule {

/// Why a calendar, or the server, cannot be read; the source turns each into its log line.
enum class Problem {
    /// The registry did not answer; `reason` says why.
    ServerSilent,
    /// The server does not know our time zone (`subject`), so all-day events are read in UTC.
    UnknownZone,
    /// The calendar `subject` (its UID) did not connect.
    CannotConnect,
    /// Changes of the calendar `subject` (its name) are not followed.
    CannotFollow,
    /// The events of the calendar `subject` (its name) could not be read.
    CannotRead,
};

/// Called on the thread that runs GLib's main loop (Qt's GUI thread), from within the
/// module's calls or its GLib callbacks. The module keeps a copy.
struct Callbacks {
    std::function<void(CalendarAccess)> accessChanged;
    /// Events or calendars changed.
    std::function<void()> changed;
    std::function<void(Problem, const QString& subject, const QString& reason)> problem;
};

/// Starts connecting to the registry; the handle is given back to close().
using OpenFn = void* (*)(const Callbacks* callbacks, const QByteArray* zoneId);
using CloseFn = void (*)(void* handle);
using SettledFn = bool (*)(void* handle);
/// The occurrences of every calendar read that touch [from, to] (seconds since the epoch),
/// appended to `out` in the calendars' order, neither clipped nor sorted.
using EventsFn = void (*)(void* handle, qint64 from, qint64 to, QList<CalendarEvent>* out);
using CalendarsFn = void (*)(void* handle, QList<CalendarInfo>* out);

} // namespace Platform::CalendarModule
