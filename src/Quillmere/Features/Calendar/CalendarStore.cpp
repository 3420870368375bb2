#include "Features/Calendar/CalendarStore.h"

#include "NotchCore/MeetingLink.h"
#include "Platform/CalendarSource.h"
#include "Platform/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"

#include <QDesktopServices>
#include <QUuid>

#include <algorithm>

CalendarStore::CalendarStore(Platform::Clock& clock, const Platform::DesktopEntries& entries,
                             Platform::Launcher& launcher, Platform::CalendarSource* source, QObject* parent)
    : QObject(parent), m_clock(clock), m_entries(entries), m_launcher(launcher), m_source(source)
{
    if (m_source) {
        connect(m_source, &Platform::CalendarSource::changed, this, &CalendarStore::refresh);
        connect(m_source, &Platform::CalendarSource::accessChanged, this, [this] {
            readAccess();
            refresh();
        });
    }
    readAccess();
    if (hasAccess())
        refresh();
}

void CalendarStore::readAccess()
{
    const bool full = m_source && m_source->access() == Platform::CalendarAccess::FullAccess;
    if (full == m_fullAccess)
        return;
    const bool had = hasAccess();
    m_fullAccess = full;
    if (had != hasAccess())
        emit accessChanged();
}

void CalendarStore::setItems(const QList<CalendarItem>& items)
{
    if (items == m_items)
        return;
    m_items = items;
    emit itemsChanged();
}

QVariantList CalendarStore::itemList() const
{
    QVariantList out;
    out.reserve(m_items.size());
    for (const CalendarItem& item : m_items)
        out.append(QVariant::fromValue(item));
    return out;
}

QUrl CalendarStore::findMeetingURL(const QStringList& texts)
{
    std::vector<std::optional<std::string>> in;
    for (const QString& text : texts) {
        if (!text.isEmpty())
            in.emplace_back(text.toStdString());
    }
    const auto found = NotchCore::findMeetingURL(in);
    return found ? QUrl(QString::fromStdString(*found)) : QUrl();
}

void CalendarStore::refresh()
{
    if (m_demoOnly)
        return;
    if (!m_fullAccess || !m_source) {
        setItems({});
        return;
    }
    const QDateTime now = m_clock.now();
    const QDateTime from = now.toLocalTime().date().startOfDay();
    const QDateTime to = from.addDays(3);
    QList<Platform::CalendarEvent> events = m_source->events(from, to);
    events.removeIf([&now](const Platform::CalendarEvent& e) { return !(e.end > now); });
    std::stable_sort(
        events.begin(), events.end(),
        [](const Platform::CalendarEvent& a, const Platform::CalendarEvent& b) { return a.start < b.start; });
    if (events.size() > kMaxItems)
        events.resize(kMaxItems);

    QList<CalendarItem> items;
    items.reserve(events.size());
    for (const Platform::CalendarEvent& e : events) {
        CalendarItem item;
        item.id = e.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : e.id;
        item.title = e.title.isEmpty() ? QStringLiteral("Untitled") : e.title;
        item.start = e.start;
        item.end = e.end;
        item.allDay = e.allDay;
        item.color = e.color.isValid() ? e.color : QColor(0, 122, 255);
        item.location = e.location;
        item.calendarTitle = e.calendarTitle;
        item.meetingURL = findMeetingURL({e.url, e.location, e.notes});
        items.append(item);
    }
    setItems(items);
}

void CalendarStore::requestAccess()
{
    readAccess();
    refresh();
    if (!hasAccess())
        emit accessRequested();
}

CalendarStore* CalendarStore::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<CalendarStore>(engine);
}

QVariant CalendarStore::upcomingValue() const
{
    const auto item = CalendarItem::upcoming(m_items, m_dismissed, m_clock.now());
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
    const Platform::DesktopEntries& entries = m_entries;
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
    const QDateTime start = m_clock.now().addSecs(240);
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

namespace {

CalendarItem demoItem(const char* id, const QString& title, const QDateTime& start, const QDateTime& end,
                      const QColor& color, const char* calendar, const QString& location, const QUrl& link)
{
    CalendarItem item;
    item.id = QString::fromLatin1(id);
    item.title = title;
    item.start = start;
    item.end = end;
    item.color = color;
    item.calendarTitle = QString::fromLatin1(calendar);
    item.location = location;
    item.meetingURL = link;
    return item;
}

} // namespace

void CalendarStore::showDemoDay()
{
    const QDateTime now = m_clock.now().toLocalTime();
    const auto today = [&now](int hour, int minute) { return QDateTime(now.date(), QTime(hour, minute)); };
    const QDateTime crit = now.addSecs(240);
    const bool had = hasAccess();
    m_demoOnly = true;
    setItems({
        demoItem("d1", QStringLiteral("Design crit"), crit, crit.addSecs(1800), QColor(255, 45, 85), "Work", {},
                 QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"))),
        demoItem("d2", QStringLiteral("Lunch with Maya"), today(13, 0), today(14, 0), QColor(255, 149, 0), "Personal",
                 QStringLiteral("Café Lumen"), {}),
        demoItem("d3", QStringLiteral("Ship v0.7"), today(16, 30), today(17, 0), QColor(175, 82, 222), "Work", {},
                 QUrl(QStringLiteral("https://zoom.us/j/123456789"))),
        demoItem("d4", QStringLiteral("Gym"), today(19, 0), today(20, 0), QColor(52, 199, 89), "Personal",
                 QStringLiteral("Downtown"), {}),
    });
    if (!had)
        emit accessChanged();
}

void CalendarStore::endDemoDay()
{
    if (!m_demoOnly)
        return;
    m_demoOnly = false;
    if (!hasAccess())
        emit accessChanged();
    setItems({});
    refresh();
}
