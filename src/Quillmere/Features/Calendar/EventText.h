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
};
