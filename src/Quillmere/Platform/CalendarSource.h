#pragma once

#include "Platform/CalendarTypes.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace Platform {

/// Where the calendar events come from: the desktop's calendar server or iCalendar files.
/// GUI thread only.
class CalendarSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~CalendarSource() override = default;

    virtual CalendarAccess access() const = 0;

    /// The occurrences that overlap [from, to), repeating events expanded, in start order
    /// (equal starts in the order the calendars gave them). Reads synchronously; empty
    /// without access.
    virtual QList<CalendarEvent> events(const QDateTime& from, const QDateTime& to) = 0;

    /// The calendars read, in a stable order.
    virtual QList<CalendarInfo> calendars() const = 0;

    // Q_SIGNALS: the calendar server's tests are built with QT_NO_KEYWORDS (GLib's headers use
    // the word "signals").
Q_SIGNALS:
    /// Events or calendars changed; read events() again.
    void changed();
    void accessChanged();
};

/// Keeps the occurrences that overlap [from, to) and sorts them by start, keeping the order of
/// equal starts: what every backend does last.
QList<CalendarEvent> clipAndSort(QList<CalendarEvent> events, const QDateTime& from, const QDateTime& to);

class UserDefaults;

/// The desktop's calendar server when its registry is on `bus`; else the iCalendar files
/// chosen in `defaults` (one log line says so).
std::unique_ptr<CalendarSource> makeCalendarSource(const QDBusConnection& bus, UserDefaults& defaults,
                                                   QObject* parent = nullptr);

} // namespace Platform
