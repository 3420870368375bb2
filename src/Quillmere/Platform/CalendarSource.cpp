/*
 * Chooses where calendar events come from and does the shared last step on them: drop what lies
 * outside the window, then sort.
 */
#include "Platform/CalendarSource.h"

#include "Platform/EdsCalendarSource.h"
#include "Platform/IcsCalendarSource.h"
#include "Platform/Log.h"

#include <algorithm>

namespace Platform {

QList<CalendarEvent> clipAndSort(QList<CalendarEvent> events, const QDateTime& from, const QDateTime& to)
{
    // The calendar server hands back all-day events of the days around the window too.
    events.removeIf([&](const CalendarEvent& e) {
        // An event starting exactly at `to` is out, because the window is half-open.
        if (!e.start.isValid() || !e.end.isValid() || e.start >= to)
            return true;
        // With a window from 09:00, an event from 08:00 to 09:00 goes, while one of no length at
        // 09:00 stays.
        return !(e.end > from || (e.end == e.start && e.start >= from));
    });
    // Stable, so equal starts keep the calendars' order.
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return events;
}

std::unique_ptr<CalendarSource> makeCalendarSource(const QDBusConnection& bus, UserDefaults& defaults, QObject* parent)
{
    if (EdsCalendarSource::isAvailable(bus))
        return std::make_unique<EdsCalendarSource>(parent);
    Log::info(QStringLiteral("Reading calendars from the iCalendar files chosen in the preferences, because the "
                             "desktop's calendar server (Evolution Data Server) is not on the session bus"));
    return std::make_unique<IcsCalendarSource>(defaults, QTimeZone::systemTimeZone(), parent);
}

} // namespace Platform
