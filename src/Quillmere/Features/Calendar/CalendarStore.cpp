/*
 * Answers which event is upcoming, remembers dismissed ids, and opens an event's call link or the
 * calendar application. The upcoming item is worked out from m_items, m_dismissed and the clock on
 * request, so dismissing an event changes the answer without touching the list. Demo meetings live
 * in the same list as the other events and are told apart by their id prefix.
 */
#include "Features/Calendar/CalendarStore.h"

#include "Platform/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"

#include <QDesktopServices>

CalendarStore::CalendarStore(Platform::Clock& clock, const Platform::DesktopEntries& entries,
                             Platform::Launcher& launcher, QObject* parent)
    : QObject(parent), m_clock(clock), m_entries(entries), m_launcher(launcher)
{
}

CalendarStore* CalendarStore::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<CalendarStore>(engine);
}

QVariant CalendarStore::upcomingValue() const
{
    // Not cached, because the answer changes as time passes even when the list stays the same.
    const auto item = CalendarItem::upcoming(m_items, m_dismissed, m_clock.now());
    return item ? QVariant::fromValue(*item) : QVariant();
}

void CalendarStore::dismiss(const QString& id)
{
    // An empty id is refused because it would hide all items that have no id; a repeated one
    // causes no second signal.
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
    // Runs whatever happened above, so the item leaves the band even when its link was refused or
    // no application started.
    dismiss(item.id);
}

void CalendarStore::openCalendarApp()
{
    const Platform::DesktopEntries& entries = m_entries;
    std::optional<Platform::DesktopEntries::Entry> app = entries.defaultFor(QStringLiteral("text/calendar"));
    if (!app)
        app = entries.firstInCategory(QStringLiteral("Calendar"));
    if (!app) {
        Log::info(QStringLiteral("Cannot open the calendar application because none is installed"));
        return;
    }
    // The first element is the program and the rest are its arguments, so an empty list leaves
    // nothing to start.
    const QStringList command = Platform::DesktopEntries::commandLine(app->exec);
    if (command.isEmpty()) {
        Log::info(QStringLiteral("Cannot open the calendar application because %1 has no usable Exec line")
                      .arg(Log::escaped(app->path)));
        return;
    }
    if (!m_launcher.startDetached(command.first(), command.mid(1)))
        Log::info(QStringLiteral("Cannot open the calendar application because %1 did not start")
                      .arg(Log::escaped(command.first())));
}

namespace {

bool isDemoMeeting(const CalendarItem& item)
{
    return item.id.startsWith(QLatin1String("demo-"));
}

} // namespace

void CalendarStore::injectDemoMeeting(bool link)
{
    // 240 s lies inside the 600 s window of CalendarItem::upcoming, so the meeting counts as
    // upcoming at once.
    const QDateTime start = m_clock.now().addSecs(240);
    // Clears both variants, so switching between link and location never leaves two demo meetings.
    m_items.removeIf(isDemoMeeting);
    CalendarItem item;
    // Both ids carry the prefix that isDemoMeeting looks for, which is how a later call finds
    // them.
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
    // Goes first because CalendarItem::upcoming returns the first match in list order.
    m_items.prepend(item);
    emit itemsChanged();
}

void CalendarStore::removeDemoMeetings()
{
    if (m_items.removeIf(isDemoMeeting) > 0)
        emit itemsChanged();
}
