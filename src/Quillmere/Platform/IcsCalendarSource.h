#pragma once

#include "Platform/CalendarSource.h"

#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace Platform {

class UserDefaults;

/// Calendars from iCalendar files: the files and folders the user chose (every ".ics" file
/// directly inside a chosen folder), read with libical (in the module quillmere-ical, loaded
/// with the first file) and expanded with our own recurrence expander. The files and folders are watched; a file replaced by a rename (as editors and
/// sync tools save) is watched again. GUI thread only.
class IcsCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    /// The preference holding the chosen files and folders: a list of absolute paths.
    static constexpr const char* kPathsKey = "calendarFiles";

    /// Reads the paths kept in `defaults` now. Dates and times without a zone are read in
    /// `localZone`, and events are given in it.
    explicit IcsCalendarSource(UserDefaults& defaults, const QTimeZone& localZone = QTimeZone::systemTimeZone(),
                               QObject* parent = nullptr);
    ~IcsCalendarSource() override;

    /// The chosen files and folders.
    QStringList paths() const;
    /// Keeps `paths` in the preferences and reads them.
    void setPaths(const QStringList& paths);

    CalendarAccess access() const override { return m_access; }
    QList<CalendarEvent> events(const QDateTime& from, const QDateTime& to) override;
    QList<CalendarInfo> calendars() const override;

    struct ParsedCalendar;

private:
    void reload();
    void scheduleReload();
    void watch(const QStringList& files, const QStringList& folders);

    UserDefaults& m_defaults;
    QTimeZone m_localZone;
    QFileSystemWatcher m_watcher;
    std::vector<std::unique_ptr<ParsedCalendar>> m_calendars;
    CalendarAccess m_access = CalendarAccess::NotDetermined;
    bool m_reloadPending = false;
};

} // namespace Platform
