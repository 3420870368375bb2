#pragma once

// The boundary between IcsCalendarSource and the module that holds libical, loaded when the
// first iCalendar file is read. The module only takes files apart; times, repeat rules and
// their expansion stay with the source.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform::IcalModule {

/// A property holding a date, a time or a list of them, as written: its value and its TZID.
struct Time {
    std::string value;
    std::string tzid;
};

/// One VEVENT, its properties as written.
struct Event {
    QString uid;
    QString title;
    QString location;
    QString url;
    QString notes;
    int sequence = 0;
    bool cancelled = false;
    std::optional<Time> start;
    std::optional<Time> end;
    std::optional<std::string> duration;
    std::optional<Time> recurrenceId;
    std::optional<std::string> rule;
    /// One entry for each EXDATE property; its value may list several times.
    std::vector<Time> exceptions;
};

/// What a file holds: the first calendar's own properties (name upper-cased, value) and the
/// events of every calendar in the file, in the file's order.
struct Calendar {
    std::vector<std::pair<QString, std::string>> properties;
    std::vector<Event> events;
};

enum class ParseResult {
    Ok,
    NotICalendar,
    NoCalendar,
};

/// Reads `data` (NUL-terminated) into `out`. On Ok, `*handle` keeps the file's own time zones
/// for zone() until it is given to close().
using ParseFn = ParseResult (*)(const QByteArray* data, Calendar* out, void** handle);
using CloseFn = void (*)(void* handle);
/// The file's own time zone (a VTIMEZONE) named `tzid`, or null; it lives as long as the handle.
using ZoneFn = void* (*)(void* handle, const char* tzid);
/// The instant, in seconds since the epoch, of the wall-clock time `wall` (seconds since the
/// epoch read as if in UTC) in `zone`.
using InstantFn = qint64 (*)(void* zone, qint64 wall);

} // namespace Platform::IcalModule
