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

public:
    /// `clock` says what is upcoming; `entries` and `launcher` find and start the calendar
    /// application.
    CalendarStore(Platform::Clock& clock, const Platform::DesktopEntries& entries, Platform::Launcher& launcher,
                  QObject* parent = nullptr);
    /// The QML singleton: the engine's CalendarStore (see Platform::QmlInstances).
    static CalendarStore* create(QQmlEngine* engine, QJSEngine*);

    QList<CalendarItem> items() const { return m_items; }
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
    void openCalendarApp();

    /// Puts the one demo meeting, starting in four minutes, at the head of the list; a second
    /// call replaces the first.
    Q_INVOKABLE void injectDemoMeeting(bool link);
    /// Removes every demo meeting, keeping the other items in order.
    Q_INVOKABLE void removeDemoMeetings();

signals:
    void itemsChanged();
    void dismissedChanged();

private:
    Platform::Clock& m_clock;
    const Platform::DesktopEntries& m_entries;
    Platform::Launcher& m_launcher;
    QList<CalendarItem> m_items;
    QSet<QString> m_dismissed;
};
