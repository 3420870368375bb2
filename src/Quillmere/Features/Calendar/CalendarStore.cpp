#include "Features/Calendar/CalendarStore.h"

#include "App/Log.h"
#include "Platform/Clock.h"

#include <QDesktopServices>

CalendarStore::CalendarStore(QObject* parent) : QObject(parent) {}

QVariant CalendarStore::upcomingValue() const
{
    const auto item = CalendarItem::upcoming(m_items, m_dismissed, Platform::Clock::instance().now());
    return item ? QVariant::fromValue(*item) : QVariant();
}

void CalendarStore::dismiss(const QString& id)
{
    if (id.isEmpty() || m_dismissed.contains(id))
        return;
    m_dismissed.insert(id);
    emit dismissedChanged();
}

void CalendarStore::join(const CalendarItem& item)
{
    // Only web links: a calendar entry is outside input and must not launch arbitrary handlers.
    const QString scheme = item.meetingURL.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        QDesktopServices::openUrl(item.meetingURL);
    else
        Log::info(QStringLiteral("CalendarStore: opening the calendar application is not built yet"));
    dismiss(item.id);
}
