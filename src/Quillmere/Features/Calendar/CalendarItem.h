#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One calendar event as the notch and the calendar page show it.
struct CalendarItem {
    Q_GADGET
    QML_VALUE_TYPE(calendarItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QDateTime start MEMBER start)
    Q_PROPERTY(QDateTime end MEMBER end)
    Q_PROPERTY(bool allDay MEMBER allDay)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QUrl meetingURL MEMBER meetingURL)
    Q_PROPERTY(QString location MEMBER location)
    Q_PROPERTY(QString calendarTitle MEMBER calendarTitle)
    Q_PROPERTY(QString place READ place)
    Q_PROPERTY(bool hasMeeting READ hasMeeting)

public:
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    /// The calendar's colour.
    QColor color;
    /// The call link; empty when the event has none.
    QUrl meetingURL;
    /// Empty when the event names no location.
    QString location;
    QString calendarTitle;

    bool hasMeeting() const { return !meetingURL.isEmpty(); }
    /// The call link's host, else the location, else the calendar's title.
    QString place() const;

    /// The first item in list order that is not all-day, not dismissed, starts within 600 s
    /// of `now` (or has started) and has not ended.
    static std::optional<CalendarItem> upcoming(const QList<CalendarItem>& items, const QSet<QString>& dismissed,
                                                const QDateTime& now);

    bool operator==(const CalendarItem&) const = default;
};
