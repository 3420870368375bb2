#pragma once

#include "Features/Calendar/CalendarItem.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The texts and symbols of an event in the closed band and its glance card.
class EventText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// An event's length: "45m", "1hr", "1hr 30m"; whole minutes, truncated.
    Q_INVOKABLE static QString duration(double seconds);
    /// Time to the start in whole minutes rounded up ("5 min"), or "Now" once it is due.
    Q_INVOKABLE static QString startsIn(const QDateTime& start, const QDateTime& now);
    /// The symbol before the place: "video" for a call, else "mappin".
    Q_INVOKABLE static QString placeSymbol(const CalendarItem& item);
    /// What the calendar page puts before a row's time: "" today (and for an all-day event
    /// that is already running), "Tmrw " tomorrow, else the short weekday and a space ("Thu ").
    Q_INVOKABLE static QString dayPrefix(const CalendarItem& item, const QDateTime& now);
    /// A time of day in the locale's short form ("09:30").
    Q_INVOKABLE static QString clockTime(const QDateTime& time);
    /// The date column's texts: full weekday, day of the month, full month.
    Q_INVOKABLE static QString weekday(const QDateTime& day);
    Q_INVOKABLE static QString dayOfMonth(const QDateTime& day);
    Q_INVOKABLE static QString month(const QDateTime& day);
};
