#pragma once

#include "Platform/CalendarSource.h"

/// A calendar source whose access and events a test sets; events() clips and sorts them
/// like the real backends.
class FakeCalendarSource final : public Platform::CalendarSource {
public:
    using CalendarSource::CalendarSource;

    Platform::CalendarAccess access() const override { return m_access; }

    QList<Platform::CalendarEvent> events(const QDateTime& from, const QDateTime& to) override
    {
        ++m_reads;
        if (m_access != Platform::CalendarAccess::FullAccess)
            return {};
        return Platform::clipAndSort(m_events, from, to);
    }

    QList<Platform::CalendarInfo> calendars() const override { return m_calendars; }

    void setAccess(Platform::CalendarAccess access)
    {
        if (access == m_access)
            return;
        m_access = access;
        emit accessChanged();
    }

    /// Replaces the events and tells the readers, as a change in the calendar would.
    void setEvents(const QList<Platform::CalendarEvent>& events)
    {
        m_events = events;
        emit changed();
    }

    void setCalendars(const QList<Platform::CalendarInfo>& calendars)
    {
        m_calendars = calendars;
        emit changed();
    }

    /// How many times events() was called.
    int reads() const { return m_reads; }

private:
    Platform::CalendarAccess m_access = Platform::CalendarAccess::FullAccess;
    QList<Platform::CalendarEvent> m_events;
    QList<Platform::CalendarInfo> m_calendars;
    int m_reads = 0;
};
