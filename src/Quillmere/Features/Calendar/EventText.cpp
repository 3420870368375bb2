#include "Features/Calendar/EventText.h"

#include <cmath>

QString EventText::duration(double seconds)
{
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
    const double minutes = std::ceil(now.msecsTo(start) / 60000.0);
    if (minutes > 0)
        return tr("%1 min").arg(static_cast<qint64>(minutes));
    return tr("Now");
}

QString EventText::placeSymbol(const CalendarItem& item)
{
    return item.hasMeeting() ? QStringLiteral("video") : QStringLiteral("mappin");
}
