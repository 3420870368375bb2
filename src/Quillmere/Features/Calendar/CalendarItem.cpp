/*
 * Picks the text that tells where an event takes place and the event to announce next.
 */
#include "Features/Calendar/CalendarItem.h"

namespace {
constexpr qint64 kUpcomingWindowMs = 600 * 1000;
}

QString CalendarItem::place() const
{
    const QString host = meetingURL.host(QUrl::FullyEncoded);
    if (!host.isEmpty())
        return host;
    if (!location.isEmpty())
        return location;
    return calendarTitle;
}

std::optional<CalendarItem> CalendarItem::upcoming(const QList<CalendarItem>& items, const QSet<QString>& dismissed,
                                                   const QDateTime& now)
{
    for (const CalendarItem& item : items) {
        if (item.allDay || dismissed.contains(item.id))
            continue;
        // The difference is negative once an event has started, so running events pass too. A
        // start exactly 600,000 ms away counts; an end equal to now does not.
        if (now.msecsTo(item.start) <= kUpcomingWindowMs && item.end > now)
            return item;
    }
    return std::nullopt;
}
