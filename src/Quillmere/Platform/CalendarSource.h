#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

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

    // Q_SIGNALS: the calendar server's backend is built with QT_NO_KEYWORDS (GLib's headers
    // use the word "signals").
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

/// Log::info for the calendar server's backend, which cannot include the log's header.
void logCalendarLine(const QString& line);

} // namespace Platform
