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

namespace {

bool isDemoMeeting(const CalendarItem& item)
{
    return item.id.startsWith(QLatin1String("demo-"));
}

} // namespace

void CalendarStore::injectDemoMeeting(bool link)
{
    const QDateTime start = Platform::Clock::instance().now().addSecs(240);
    m_items.removeIf(isDemoMeeting);
    CalendarItem item;
    item.id = link ? QStringLiteral("demo-true") : QStringLiteral("demo-false");
    item.title = QStringLiteral("Quillmere: Town Hall");
    item.start = start;
    item.end = start.addSecs(3600);
    item.color = QColor(48, 176, 199);
    item.calendarTitle = QStringLiteral("Work");
    if (link)
        item.meetingURL = QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"));
    else
        item.location = QStringLiteral("Studio 2");
    m_items.prepend(item);
    emit itemsChanged();
}

void CalendarStore::removeDemoMeetings()
{
    if (m_items.removeIf(isDemoMeeting) > 0)
        emit itemsChanged();
}
