/*
 * Turns the chosen iCalendar files and folders into events held in memory. reload() goes through
 * the stored paths, has the libical module take each file apart, keeps one ParsedCalendar for each
 * file it could read, and then sets the access state and renews the watches. events() works from
 * these parsed calendars alone, expanding repeats within the asked window and resolving time zones
 * on the way. A change on disk leads through scheduleReload() to one queued reload and then the
 * signals, while setPaths() reloads at once.
 */
#include "Platform/IcsCalendarSource.h"

#include "NotchCore/Recurrence.h"
#include "Platform/IcalModule.h"
#include "Platform/Log.h"
#include "Platform/Modules.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <map>

namespace Platform {

using namespace std::chrono;
using NotchCore::IcalTime;

namespace {

// Larger files are not calendars a person keeps; reading one would stall the interface.
constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;

struct Functions {
    IcalModule::ParseFn parse = nullptr;
    IcalModule::CloseFn close = nullptr;
    IcalModule::ZoneFn zone = nullptr;
    IcalModule::InstantFn instant = nullptr;

    // All four are needed together: a file parsed without close would leak, and one without zone
    // or instant could not place its times.
    bool complete() const { return parse && close && zone && instant; }
};

const Functions& functions()
{
    // Looked up once, on the first call; later calls reuse the result, including a failed one.
    static const Functions loaded = [] {
        const QString module = QStringLiteral("quillmere-ical");
        const QString purpose = QStringLiteral("read iCalendar files");
        Functions f;
        f.parse = Modules::function<IcalModule::ParseFn>(module, "quillmere_ical_parse", purpose);
        f.close = Modules::function<IcalModule::CloseFn>(module, "quillmere_ical_close", purpose);
        f.zone = Modules::function<IcalModule::ZoneFn>(module, "quillmere_ical_zone", purpose);
        f.instant = Modules::function<IcalModule::InstantFn>(module, "quillmere_ical_instant", purpose);
        return f;
    }();
    return loaded;
}

// The texts an occurrence shows.
struct Details {
    QString title;
    QString location;
    QString url;
    QString notes;
};

Details detailsOf(const IcalModule::Event& event)
{
    return {event.title, event.location, event.url, event.notes};
}

// A moved occurrence that leaves a text out keeps the series' text.
Details merged(const Details& own, const Details& series)
{
    return {own.title.isEmpty() ? series.title : own.title, own.location.isEmpty() ? series.location : own.location,
            own.url.isEmpty() ? series.url : own.url, own.notes.isEmpty() ? series.notes : own.notes};
}

NotchCore::Result<IcalTime> timeOf(const IcalModule::Time& time)
{
    return NotchCore::parseIcalTime(time.value, time.tzid);
}

// Accepts whatever QColor can read, names as well as hex, and gives an invalid colour for the
// rest. "#11223380" is cut to "#112233", which drops the alpha.
QColor colorFrom(QString value)
{
    value = value.trimmed();
    // "#RRGGBBAA" as some servers write it; Qt would read it as "#AARRGGBB".
    if (value.size() == 9 && value.startsWith(QLatin1Char('#')))
        value.truncate(7);
    QColor color(value);
    return color.isValid() ? color : QColor();
}

// Gives a fixed-width UTC text for event ids, so they do not depend on the local zone: instant 0
// becomes 19700101T000000Z.
QString utcStamp(sys_seconds instant)
{
    return QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count(), QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

sys_seconds viaQt(local_seconds wall, const QTimeZone& zone)
{
    // floor rounds towards the earlier day, which keeps the time of day positive before 1970 too:
    // -3600 s becomes day -1 and 82800 s, or 23:00 on 31 December 1969.
    const auto day = floor<days>(wall);
    const QDate date = QDate(1970, 1, 1).addDays(day.time_since_epoch().count());
    const QTime time = QTime(0, 0).addSecs(static_cast<int>((wall - day).count()));
    QDateTime at(date, time, zone);
    // A wall-clock time skipped by a daylight-saving change means the hour after it.
    if (!at.isValid())
        at = QDateTime(date, time.addSecs(3600), zone);
    return sys_seconds{seconds{at.toSecsSinceEpoch()}};
}

sys_seconds viaIcal(local_seconds wall, void* zone)
{
    return sys_seconds{seconds{functions().instant(zone, wall.time_since_epoch().count())}};
}

} // namespace

// One file as read. The entries keep times as written, with their TZIDs, and turn into instants
// only through resolver(). The object stays at one address behind a unique_ptr because resolvers
// capture it.
struct IcsCalendarSource::ParsedCalendar {
    // When ical is set it decides and qt is unused; otherwise qt holds a valid zone or the local
    // one.
    struct Zone {
        QTimeZone qt;
        /// The file's own zone, held by the module.
        void* ical = nullptr;
    };

    struct Entry {
        QString uid;
        Details details;
        // This list, overrideSequences and set.overrides share one index: element k of each
        // describes the same moved occurrence, so they must grow and change together.
        std::vector<Details> overrideDetails;
        std::vector<int> overrideSequences;
        NotchCore::RecurrenceSet set;
        int sequence = 0;
        /// The original start of a moved occurrence whose series is not in the file.
        std::optional<IcalTime> detachedFrom;
        // Overrides count as repeating even without a rule, because the entry can then yield
        // occurrences that need distinct ids.
        bool repeats() const { return set.rule.has_value() || !set.overrides.empty(); }
    };

    QString path;
    QString title;
    QColor color;
    QTimeZone localZone;
    /// The parsed file in the module, for its own time zones.
    void* file = nullptr;
    std::vector<Entry> entries;
    std::map<std::string, Zone> zones;

    // The returned function points at this calendar and fills its zone cache, so it must not
    // outlive the calendar.
    NotchCore::ZoneResolver resolver()
    {
        return [this](local_seconds wall, const std::string& tzid) { return resolve(wall, tzid); };
    }

    // Every TZID of the file goes through here: a zone of the system's time zone database
    // (also when a producer put its own path before the name, or used a Windows name), else
    // the file's own VTIMEZONE, else the local zone.
    sys_seconds resolve(local_seconds wall, const std::string& tzid)
    {
        if (tzid.empty())
            return viaQt(wall, localZone);
        auto it = zones.find(tzid);
        // Each TZID is looked up once for a parsed file. This saves the search for every
        // occurrence and keeps the log line about an unknown zone from repeating.
        if (it == zones.end())
            it = zones.emplace(tzid, findZone(tzid)).first;
        return it->second.ical ? viaIcal(wall, it->second.ical) : viaQt(wall, it->second.qt);
    }

    Zone findZone(const std::string& tzid) const
    {
        const QByteArray id = QByteArray::fromStdString(tzid);
        if (QTimeZone zone(id); zone.isValid())
            return {zone, nullptr};
        // Drops one leading part at a time until the rest names a known zone:
        // "/example.org/Europe/Berlin" is tried as "example.org/Europe/Berlin" and then as
        // "Europe/Berlin", which is found.
        for (qsizetype slash = id.indexOf('/'); slash >= 0; slash = id.indexOf('/', slash + 1)) {
            if (QTimeZone zone(id.mid(slash + 1)); zone.isValid())
                return {zone, nullptr};
        }
        // Windows names such as "W. Europe Standard Time" are no IANA ids and have to be
        // translated before Qt's database is asked.
        if (const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id); !iana.isEmpty()) {
            if (QTimeZone zone(iana); zone.isValid())
                return {zone, nullptr};
        }
        if (void* zone = file ? functions().zone(file, tzid.c_str()) : nullptr)
            return {QTimeZone(), zone};
        Log::info(QStringLiteral("Cannot find the time zone %1 of %2, so its times are read as local times")
                      .arg(QString::fromStdString(tzid), path));
        return {localZone, nullptr};
    }

    ParsedCalendar() = default;
    // A copy would close the same module handle a second time.
    ParsedCalendar(const ParsedCalendar&) = delete;
    ParsedCalendar& operator=(const ParsedCalendar&) = delete;
    // Closing the handle also ends the life of the zones that the cache points to.
    ~ParsedCalendar()
    {
        if (file)
            functions().close(file);
    }

    bool parse(const QByteArray& data, QString& problem);
    void readEvent(const IcalModule::Event& event, std::vector<std::pair<QString, Entry>>& overrides);
};

// Works in two passes, since a moved occurrence may stand in the file before its series:
// readEvent() first sorts the events into entries and overrides, then the overrides are attached
// to their series by UID. False comes with a reason in problem. A single bad event is logged and
// left out without failing the file.
bool IcsCalendarSource::ParsedCalendar::parse(const QByteArray& data, QString& problem)
{
    if (!functions().complete()) {
        problem = QStringLiteral("the iCalendar reader is missing");
        return false;
    }
    IcalModule::Calendar read;
    switch (functions().parse(&data, &read, &file)) {
    case IcalModule::ParseResult::Ok:
        break;
    case IcalModule::ParseResult::NotICalendar:
        problem = QStringLiteral("it is not an iCalendar file");
        return false;
    case IcalModule::ParseResult::NoCalendar:
        problem = QStringLiteral("it holds no calendar");
        return false;
    }
    // The file name is the title until a property gives a better one; only the last suffix goes,
    // so "team.work.ics" becomes "team.work". Of several non-blank names the last one wins.
    title = QFileInfo(path).completeBaseName();
    for (const auto& [name, raw] : read.properties) {
        const QString value = QString::fromStdString(raw);
        if ((name == QLatin1String("X-WR-CALNAME") || name == QLatin1String("NAME")) && !value.trimmed().isEmpty())
            title = value.trimmed();
        else if (name == QLatin1String("COLOR") || name == QLatin1String("X-APPLE-CALENDAR-COLOR"))
            color = colorFrom(value);
    }

    std::vector<std::pair<QString, Entry>> overrides;
    for (const IcalModule::Event& e : read.events)
        readEvent(e, overrides);

    // The index is built before any detached occurrence is appended, so these are not mistaken for
    // a series. Two moved occurrences of one absent series thus become two entries. Positions are
    // stored instead of pointers because push_back may move the entries.
    QHash<QString, std::size_t> byUid;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].uid.isEmpty())
            byUid.insert(entries[i].uid, i);
    }
    for (auto& [uid, o] : overrides) {
        const auto master = byUid.constFind(uid);
        if (master == byUid.constEnd()) {
            // A moved occurrence whose series is not in the file still happens at its time.
            const NotchCore::OccurrenceOverride moved = o.set.overrides.front();
            // With no series there is nothing for a cancelled occurrence to remove.
            if (moved.cancelled)
                continue;
            // Recast as a plain single event at its new time; the original start is kept only to
            // build its id.
            Entry single = std::move(o);
            single.set.overrides.clear();
            single.set.start = moved.start;
            single.set.length = moved.length;
            single.detachedFrom = moved.recurrenceId;
            entries.push_back(std::move(single));
            continue;
        }
        Entry& series = entries[*master];
        // readEvent() puts exactly one override into each entry of this list, so front() is there.
        const NotchCore::OccurrenceOverride& moved = o.set.overrides.front();
        std::size_t k = 0;
        // Occurrences are matched by the original start as written, before any zone is resolved.
        while (k < series.set.overrides.size() && !(series.set.overrides[k].recurrenceId == moved.recurrenceId))
            ++k;
        if (k == series.set.overrides.size()) {
            series.set.overrides.push_back(moved);
            series.overrideDetails.push_back(merged(o.details, series.details));
            series.overrideSequences.push_back(o.sequence);
        } else if (o.sequence >= series.overrideSequences[k]) {
            // The same occurrence twice: the later version of it wins.
            series.set.overrides[k] = moved;
            series.overrideDetails[k] = merged(o.details, series.details);
            series.overrideSequences[k] = o.sequence;
        }
    }
    return true;
}

// Adds at most one result: a plain event or series goes to entries, an event with a RECURRENCE-ID
// goes to overrides. An event without a usable start adds nothing.
void IcsCalendarSource::ParsedCalendar::readEvent(const IcalModule::Event& event,
                                                  std::vector<std::pair<QString, Entry>>& overrides)
{
    Entry entry;
    entry.uid = event.uid;
    entry.details = detailsOf(event);
    entry.sequence = event.sequence;
    // Only for log lines; the UID stands in where there is no title.
    const QString name = entry.details.title.isEmpty() ? entry.uid : entry.details.title;

    if (!event.start) {
        Log::info(QStringLiteral("Cannot show the event \"%1\" of %2 because it has no start")
                      .arg(Log::escaped(name), Log::escaped(path)));
        return;
    }
    const NotchCore::Result<IcalTime> start = timeOf(*event.start);
    if (!start.ok()) {
        Log::info(QStringLiteral("Cannot show the event \"%1\" of %2 because %3")
                      .arg(Log::escaped(name), Log::escaped(path), QString::fromStdString(start.error().message)));
        return;
    }
    // An all-day event with neither end nor duration lasts one day; a timed one keeps the default
    // length.
    NotchCore::EventLength length;
    if (start.value().form == NotchCore::TimeForm::Date)
        length.nominal = days{1};
    // DTEND takes precedence over DURATION. If its value cannot be parsed the length set above
    // stands, and DURATION is not tried.
    if (event.end) {
        if (const NotchCore::Result<IcalTime> e = timeOf(*event.end); e.ok())
            length = NotchCore::lengthBetween(start.value(), e.value(), resolver());
    } else if (event.duration) {
        if (const NotchCore::Result<NotchCore::EventLength> d = NotchCore::parseDuration(*event.duration); d.ok())
            length = d.value();
    }
    const bool cancelled = event.cancelled;

    if (event.recurrenceId) {
        const NotchCore::Result<IcalTime> original = timeOf(*event.recurrenceId);
        if (!original.ok()) {
            Log::info(
                QStringLiteral("Cannot show a moved time of \"%1\" in %2 because %3")
                    .arg(Log::escaped(name), Log::escaped(path), QString::fromStdString(original.error().message)));
            return;
        }
        // The cancelled flag travels with the override, because the series has to learn which of
        // its occurrences is dropped.
        entry.set.overrides.push_back({original.value(), start.value(), length, cancelled});
        // The pair's UID is copied before the entry is moved, as first is initialised before
        // second.
        overrides.emplace_back(entry.uid, std::move(entry));
        return;
    }
    // A cancelled event as a whole simply makes no entry; cancelled single occurrences have left
    // the function above.
    if (cancelled)
        return;

    entry.set.start = start.value();
    entry.set.length = length;
    if (event.rule) {
        NotchCore::Result<NotchCore::RecurrenceRule> parsed = NotchCore::parseRecurrenceRule(*event.rule);
        if (parsed.ok())
            entry.set.rule = std::move(parsed).value();
        else
            Log::info(QStringLiteral("Cannot repeat the event \"%1\" of %2 because %3; only its first time is shown")
                          .arg(Log::escaped(name), Log::escaped(path), QString::fromStdString(parsed.error().message)));
    }
    for (const IcalModule::Time& exdate : event.exceptions) {
        const QString values = QString::fromStdString(exdate.value);
        // One EXDATE can carry a list under a single TZID: "20240105T090000,20240112T090000" gives
        // two exceptions in the same zone. Values that do not parse are skipped.
        for (const QString& value : values.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (const NotchCore::Result<IcalTime> t =
                    NotchCore::parseIcalTime(value.trimmed().toStdString(), exdate.tzid);
                t.ok())
                entry.set.exceptions.push_back(t.value());
        }
    }
    // A UID twice (an older copy of the event left in the file): the higher sequence wins.
    if (!entry.uid.isEmpty()) {
        // On equal sequences the copy further down the file replaces the earlier one. It takes
        // over the same position, so a UID keeps one entry. Events without a UID are not compared
        // and are all kept.
        for (Entry& existing : entries) {
            if (existing.uid == entry.uid) {
                if (entry.sequence >= existing.sequence)
                    existing = std::move(entry);
                return;
            }
        }
    }
    entries.push_back(std::move(entry));
}

IcsCalendarSource::IcsCalendarSource(UserDefaults& defaults, const QTimeZone& localZone, QObject* parent)
    : CalendarSource(parent), m_defaults(defaults), m_localZone(localZone)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &IcsCalendarSource::scheduleReload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &IcsCalendarSource::scheduleReload);
    // Reads the files during construction, so access() and events() are ready at once and no
    // signal is needed.
    reload();
}

IcsCalendarSource::~IcsCalendarSource() = default;

// An unset key counts as an empty list, and empty strings are dropped so that they do not count as
// a choice.
QStringList IcsCalendarSource::paths() const
{
    QStringList list = m_defaults.stringList(QString::fromLatin1(kPathsKey)).value_or(QStringList());
    list.removeAll(QString());
    return list;
}

void IcsCalendarSource::setPaths(const QStringList& paths)
{
    m_defaults.setValue(QString::fromLatin1(kPathsKey), paths);
    // reload() overwrites m_access without a signal, so the old value is kept here for comparison.
    // changed() goes out every time, accessChanged() only on a difference.
    const CalendarAccess before = m_access;
    reload();
    emit changed();
    if (m_access != before)
        emit accessChanged();
}

void IcsCalendarSource::scheduleReload()
{
    // Saving a file shows up as several changes; read once after them.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the reading starts, so that a change reported from here on queues
            // another reload.
            m_reloadPending = false;
            const CalendarAccess before = m_access;
            reload();
            emit changed();
            if (m_access != before)
                emit accessChanged();
        },
        Qt::QueuedConnection);
}

// Rebuilds calendars, access state and watches from the stored paths. It emits nothing; the
// callers do that once the new state is in place.
void IcsCalendarSource::reload()
{
    const QStringList chosen = paths();
    QStringList files;
    QStringList watchFiles;
    QStringList watchFolders;
    for (const QString& path : chosen) {
        const QFileInfo info(path);
        if (info.isDir()) {
            watchFolders << info.absoluteFilePath();
            // Takes the readable *.ics files directly in the folder, in name order, without
            // descending into subfolders. A file chosen by its own path may have any name.
            const QDir folder(info.absoluteFilePath());
            const QFileInfoList found =
                folder.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name);
            for (const QFileInfo& f : found)
                files << f.absoluteFilePath();
        } else {
            // The folder too: a file replaced by a rename, or made again, shows up there.
            watchFolders << info.absolutePath();
            files << info.absoluteFilePath();
        }
    }
    // A file may be chosen itself and also lie in a chosen folder; read twice, its events would
    // show twice.
    files.removeDuplicates();

    // A readable folder counts even when it holds no calendar yet, so an empty folder means access
    // with no events instead of denied access.
    bool readable = false;
    for (const QString& path : chosen) {
        const QFileInfo info(path);
        if (info.isDir() && info.isReadable())
            readable = true;
    }
    // Destroys the old calendars and closes their module handles before the new files are read.
    m_calendars.clear();
    for (const QString& path : files) {
        QFile file(path);
        QString problem;
        auto calendar = std::make_unique<ParsedCalendar>();
        calendar->path = path;
        calendar->localZone = m_localZone;
        if (!file.exists()) {
            problem = QStringLiteral("it does not exist");
        } else if (file.size() > kMaxFileSize) {
            problem = QStringLiteral("it is larger than 64 MB");
        } else if (!file.open(QIODevice::ReadOnly)) {
            problem = file.errorString();
        } else {
            // Noted before parsing, so a file with broken content is still watched and read again
            // once it changes.
            watchFiles << path;
            calendar->parse(file.readAll(), problem);
        }
        if (problem.isEmpty()) {
            readable = true;
            m_calendars.push_back(std::move(calendar));
        } else {
            Log::info(QStringLiteral("Cannot read the calendar file %1 because %2")
                          .arg(Log::escaped(path), Log::escaped(problem)));
        }
    }
    // One readable file or folder is enough for full access; Denied means that paths were chosen
    // and none could be read.
    m_access = chosen.isEmpty() ? CalendarAccess::NotDetermined
        : readable              ? CalendarAccess::FullAccess
                                : CalendarAccess::Denied;
    watch(watchFiles, watchFolders);
}

void IcsCalendarSource::watch(const QStringList& files, const QStringList& folders)
{
    // Watching everything afresh also picks up a file that a rename put in place of the
    // watched one (the watch stays with the old file, which is gone).
    const QStringList old = m_watcher.files() + m_watcher.directories();
    // Qt warns when it is given an empty list, here and in addPaths below.
    if (!old.isEmpty())
        m_watcher.removePaths(old);
    QStringList wanted;
    for (const QString& path : files + folders) {
        // Paths that do not exist cannot be watched; a missing file is noticed through its folder,
        // if that exists.
        if (QFileInfo::exists(path))
            wanted << path;
    }
    wanted.removeDuplicates();
    if (!wanted.isEmpty())
        m_watcher.addPaths(wanted);
}

QList<CalendarEvent> IcsCalendarSource::events(const QDateTime& from, const QDateTime& to)
{
    QList<CalendarEvent> out;
    if (m_access != CalendarAccess::FullAccess)
        return out;
    const sys_seconds windowStart{seconds{from.toSecsSinceEpoch()}};
    const sys_seconds windowEnd{seconds{to.toSecsSinceEpoch()}};
    for (const auto& calendar : m_calendars) {
        const NotchCore::ZoneResolver zones = calendar->resolver();
        for (const ParsedCalendar::Entry& entry : calendar->entries) {
            // The entries hold rules, not dates, so repeats are worked out anew for each window
            // asked for.
            for (const NotchCore::Occurrence& o : NotchCore::expand(entry.set, windowStart, windowEnd, zones)) {
                // An occurrence with an override carries its index, which picks the merged texts
                // of that moved occurrence.
                const Details& d = o.override ? entry.overrideDetails[*o.override] : entry.details;
                CalendarEvent event;
                // Occurrences of one series share a UID, so the original start in UTC tells them
                // apart, as in "abc@20240105T090000Z". Using the original start and not the new
                // one keeps the id stable when an occurrence is moved again. A single event keeps
                // its bare UID, and one without a UID keeps an empty id.
                if (entry.detachedFrom)
                    event.id =
                        entry.uid + QLatin1Char('@') + utcStamp(NotchCore::toInstant(*entry.detachedFrom, zones));
                else if (!entry.uid.isEmpty())
                    event.id = entry.repeats() ? entry.uid + QLatin1Char('@') + utcStamp(o.recurrenceId) : entry.uid;
                event.title = d.title;
                event.start = QDateTime::fromSecsSinceEpoch(o.start.time_since_epoch().count(), m_localZone);
                event.end = QDateTime::fromSecsSinceEpoch(o.end.time_since_epoch().count(), m_localZone);
                event.allDay = o.allDay;
                event.calendarTitle = calendar->title;
                event.color = calendar->color;
                event.location = d.location;
                event.url = d.url;
                event.notes = d.notes;
                out.push_back(std::move(event));
            }
        }
    }
    return clipAndSort(std::move(out), from, to);
}

// Lists each file that was read, also when it holds no events; without access the list is empty,
// because reload() then kept no calendar.
QList<CalendarInfo> IcsCalendarSource::calendars() const
{
    QList<CalendarInfo> list;
    for (const auto& calendar : m_calendars)
        list.push_back({calendar->title, calendar->color});
    return list;
}

} // namespace Platform
