#include "Features/Calendar/CalendarStore.h"

#include "App/Log.h"
#include "Platform/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Launcher.h"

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
    if (!item.hasMeeting()) {
        openCalendarApp();
    } else {
        // Only web links: a calendar entry is outside input and must not launch arbitrary handlers.
        const QString scheme = item.meetingURL.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            QDesktopServices::openUrl(item.meetingURL);
        else
            Log::info(QStringLiteral("Cannot open the meeting link because only web links are opened"));
    }
    dismiss(item.id);
}

void CalendarStore::openCalendarApp()
{
    const Platform::DesktopEntries& entries = Platform::DesktopEntries::instance();
    std::optional<Platform::DesktopEntries::Entry> app = entries.defaultFor(QStringLiteral("text/calendar"));
    if (!app)
        app = entries.firstInCategory(QStringLiteral("Calendar"));
    if (!app) {
        Log::info(QStringLiteral("Cannot open the calendar application because none is installed"));
        return;
    }
    const QStringList command = Platform::DesktopEntries::commandLine(app->exec);
    if (command.isEmpty()) {
        Log::info(QStringLiteral("Cannot open the calendar application because %1 has no usable Exec line")
                      .arg(app->path));
        return;
    }
    if (!Platform::Launcher::instance().startDetached(command.first(), command.mid(1)))
        Log::info(QStringLiteral("Cannot open the calendar application because %1 did not start").arg(command.first()));
}
