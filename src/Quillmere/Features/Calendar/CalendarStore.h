#pragma once

#include "Features/Calendar/CalendarItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class CalendarSource;
class Clock;
class DesktopEntries;
class Launcher;
} // namespace Platform

/// The upcoming calendar events. The Shell makes one and gives it to the views as the QML
/// singleton CalendarStore.
class CalendarStore final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList itemList READ itemList NOTIFY itemsChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY accessChanged)

public:
    /// The list holds at most this many events.
    static constexpr int kMaxItems = 30;

    /// `clock` says what is upcoming; `entries` and `launcher` find and start the calendar
    /// application; the events come from `source` (none: no calendar can be read). Reads the
    /// source at once when it can be read, and again whenever it changes.
    CalendarStore(Platform::Clock& clock, const Platform::DesktopEntries& entries, Platform::Launcher& launcher,
                  Platform::CalendarSource* source = nullptr, QObject* parent = nullptr);
    /// The QML singleton: the engine's CalendarStore (see Platform::QmlInstances).
    static CalendarStore* create(QQmlEngine* engine, QJSEngine*);

    QList<CalendarItem> items() const { return m_items; }
    /// The list for the views: one `calendarItem` each.
    QVariantList itemList() const;
    /// Whether a calendar can be read, as last read from the source.
    bool fullAccess() const { return m_fullAccess; }
    /// The list can be shown: a calendar can be read, or the demo day is on show.
    bool hasAccess() const { return m_fullAccess || m_demoOnly; }
    bool demoOnly() const { return m_demoOnly; }

    /// Reads the events of today and the next two days that have not ended, in start order,
    /// at most kMaxItems. Empties the list without access; leaves the demo day alone.
    Q_INVOKABLE void refresh();
    /// Reads the access again and refreshes; asks for the place where calendars are chosen
    /// (accessRequested) when none can be read.
    Q_INVOKABLE void requestAccess();
    /// Ids of the events the user dismissed from the closed band.
    QSet<QString> dismissed() const { return m_dismissed; }
    /// The upcoming item now, as a `calendarItem`; null when there is none.
    Q_INVOKABLE QVariant upcomingValue() const;
    /// Keeps the item with `id` out of the closed band from now on.
    Q_INVOKABLE void dismiss(const QString& id);
    /// Opens the item's web call link, or the calendar application when it has none, then
    /// keeps the item out of the closed band.
    Q_INVOKABLE void join(const CalendarItem& item);
    /// Starts the desktop's calendar application: the default for text/calendar files, else
    /// the first installed application in the Calendar category. Nothing opens (one log line)
    /// when there is none.
    Q_INVOKABLE void openCalendarApp();

    /// Puts the one demo meeting, starting in four minutes, at the head of the list; a second
    /// call replaces the first.
    Q_INVOKABLE void injectDemoMeeting(bool link);
    /// Removes every demo meeting, keeping the other items in order.
    Q_INVOKABLE void removeDemoMeetings();
    /// Shows the fixed demo day in place of the calendar until endDemoDay().
    Q_INVOKABLE void showDemoDay();
    /// Leaves the demo day and reads the calendar again.
    Q_INVOKABLE void endDemoDay();

    /// The first call link among the event's URL, location and notes, in that order.
    static QUrl findMeetingURL(const QStringList& texts);

signals:
    void itemsChanged();
    void dismissedChanged();
    void accessChanged();
    /// The user asked for calendar access and none can be read: show where calendars are chosen.
    void accessRequested();

private:
    void readAccess();
    void setItems(const QList<CalendarItem>& items);

    Platform::Clock& m_clock;
    const Platform::DesktopEntries& m_entries;
    Platform::Launcher& m_launcher;
    Platform::CalendarSource* m_source;
    bool m_fullAccess = false;
    bool m_demoOnly = false;
    QList<CalendarItem> m_items;
    QSet<QString> m_dismissed;
};
