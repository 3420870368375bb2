#pragma once

// Plain values of the calendars, shared with the calendar server's module (no QObject here).

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Platform {

/// One occurrence of a calendar event, as a calendar source gives it.
struct CalendarEvent {
    /// Unique among the occurrences a source gives: the event's UID, followed for an
    /// occurrence of a repeating event by "@" and its original start in UTC
    /// ("uid@20240102T080000Z"). Empty when the event has no UID.
    QString id;
    /// Empty when the event has none.
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString calendarTitle;
    /// The calendar's colour; invalid when the calendar has none.
    QColor color;
    /// Empty when the event names no location.
    QString location;
    /// The event's URL property as written; empty when it has none.
    QString url;
    /// The event's description; empty when it has none.
    QString notes;

    bool operator==(const CalendarEvent&) const = default;
};

/// A calendar the source reads.
struct CalendarInfo {
    QString title;
    /// Invalid when the calendar has none.
    QColor color;

    bool operator==(const CalendarInfo&) const = default;
};

/// Whether calendars can be read.
enum class CalendarAccess {
    /// No calendar has been chosen yet.
    NotDetermined,
    /// Calendars are chosen or expected, but none can be read.
    Denied,
    /// At least one calendar can be read.
    FullAccess,
};

} // namespace Platform
