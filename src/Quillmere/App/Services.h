#pragma once

#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Files/FileShelf.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Music/MusicController.h"
#include "Features/Timers/TimerStore.h"
#include "Features/Windows/WindowService.h"

#include <QObject>

/// The long-lived feature stores, made once and kept for the process. The members are
/// created in declaration order, which is the order the stores must start in.
class Services final : public QObject {
    Q_OBJECT
    Q_PROPERTY(MusicController* music READ musicPointer CONSTANT)
    Q_PROPERTY(TimerStore* timers READ timersPointer CONSTANT)
    Q_PROPERTY(CalendarStore* calendar READ calendarPointer CONSTANT)
    Q_PROPERTY(FileShelf* shelf READ shelfPointer CONSTANT)
    Q_PROPERTY(AgentStore* agents READ agentsPointer CONSTANT)
    Q_PROPERTY(WindowService* windows READ windowsPointer CONSTANT)
    /// The shared audio levels, for the closed band's equalizer.
    Q_PROPERTY(AudioLevels* audioLevels READ audioLevelsPointer CONSTANT)

public:
    static Services& shared();

    MusicController& music() { return m_music; }
    TimerStore& timers() { return m_timers; }
    CalendarStore& calendar() { return m_calendar; }
    FileShelf& shelf() { return m_shelf; }
    AgentStore& agents() { return m_agents; }
    WindowService& windows() { return m_windows; }

private:
    Services() = default;

    MusicController* musicPointer() { return &m_music; }
    TimerStore* timersPointer() { return &m_timers; }
    CalendarStore* calendarPointer() { return &m_calendar; }
    FileShelf* shelfPointer() { return &m_shelf; }
    AgentStore* agentsPointer() { return &m_agents; }
    WindowService* windowsPointer() { return &m_windows; }
    static AudioLevels* audioLevelsPointer() { return &AudioLevels::shared(); }

    MusicController m_music;
    TimerStore m_timers;
    CalendarStore m_calendar;
    FileShelf m_shelf;
    AgentStore m_agents;
    WindowService m_windows;
};
