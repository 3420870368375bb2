#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QUrl>

/// One calendar event.
struct CalendarItem {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QColor color;
    QUrl meetingURL;
    QString location;
    QString calendarTitle;
};
