/*
 * Turns an event's times and place into short display texts. Days and clock times are converted to
 * local time first, so an event stored in another zone shows under the user's own date.
 */
#include "Features/Calendar/EventText.h"

#include <QLocale>

#include <cmath>

QString EventText::duration(double seconds)
{
    // Seconds are dropped, not rounded: 5,430 s gives 90 minutes and so "1hr 30m", while 59 s
    // gives "0m".
    const auto minutes = static_cast<qint64>(std::trunc(seconds / 60.0));
    if (minutes <= 59)
        return QStringLiteral("%1m").arg(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("%1hr").arg(hours);
    return QStringLiteral("%1hr %2m").arg(hours).arg(rest);
}

QString EventText::startsIn(const QDateTime& start, const QDateTime& now)
{
    // 61 s before the start gives "2 min" and 1 ms gives "1 min"; zero or a negative difference
    // falls through to "Now".
    const double minutes = std::ceil(now.msecsTo(start) / 60000.0);
    if (minutes > 0)
        return tr("%1 min").arg(static_cast<qint64>(minutes));
    return tr("Now");
}

QString EventText::placeSymbol(const CalendarItem& item)
{
    return item.hasMeeting() ? QStringLiteral("video") : QStringLiteral("mappin");
}

QString EventText::dayPrefix(const CalendarItem& item, const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    const QDate day = item.start.toLocalTime().date();
    // An all-day event that began on an earlier day would otherwise be labelled with that past
    // weekday.
    if (day == today || (item.allDay && item.start <= now))
        return {};
    if (day == today.addDays(1))
        return tr("Tmrw ");
    return QLocale().toString(day, QStringLiteral("ddd")) + QLatin1Char(' ');
}

QString EventText::clockTime(const QDateTime& time)
{
    // Some locales' short form still carries seconds (the C locale's "HH:mm:ss").
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(QLatin1String(":ss"));
    return QLocale().toString(time.toLocalTime().time(), format);
}

QString EventText::weekday(const QDateTime& day)
{
    return QLocale().toString(day.toLocalTime().date(), QStringLiteral("dddd"));
}

QString EventText::dayOfMonth(const QDateTime& day)
{
    return QString::number(day.toLocalTime().date().day());
}

QString EventText::month(const QDateTime& day)
{
    return QLocale().toString(day.toLocalTime().date(), QStringLiteral("MMMM"));
}
