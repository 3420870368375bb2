/*
 * Builds what a notch manager needs for tests that run on a real session. Screens, pointer events
 * and time come from the platform, while sounds are faked, haptics do nothing and search is an
 * offline one. The views and the manager are given the same stores, so a change made through a
 * member here reaches both. Members are built in the order they are declared, and several take
 * earlier ones as arguments, so that order matters.
 */
#pragma once

#include "Base/Prefs.h"
#include "FakeSoundPlayer.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AppIcons.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Music/LyricsStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchManager.h"
#include "OfflineQuickSearch.h"
#include "Platform/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/HapticsBackend.h"
#include "Platform/Launcher.h"
#include "Platform/Screens.h"
#include "Platform/TextMeasurer.h"
#include "Platform/X11EventMonitor.h"
#include "TempPrefs.h"
#include "ViewHarness.h"

#include <memory>

/// The notch on the session's own screens, pointer and clock, with fresh preferences and stores.
/// A test that brings its own music store (one reading real players) passes it in.
struct LiveSurface {
    // Creates a music store only when none is passed in; m_ownMusic stays null otherwise. A store
    // passed in is held by reference and must outlive this object.
    explicit LiveSurface(MusicController* theirMusic = nullptr)
        : m_ownMusic(theirMusic ? nullptr : std::make_unique<MusicController>(clock)),
          music(theirMusic ? *theirMusic : *m_ownMusic)
    {
        // One notch, on the first screen, unless a test asks for one on every screen.
        prefs.setShowOnAllDisplays(false);
        // The interface is named because deduction would take the concrete SystemClock type
        // instead.
        views.provide<Platform::Clock>(clock);
        views.provide(m_prefs.motion);
        views.provide(prefs);
        views.provide(music);
        views.provide(timers);
        views.provide(calendar);
        views.provide(agents);
        views.provide(audioLevels);
        views.provide(lyrics);
        views.provide(icons);
    }
    NotchManager::Collaborators collaborators()
    {
        return {clock,  prefs, screens, monitor,  haptics, measurer,
                search, music, timers,  calendar, agents,  &views.engine()};
    }

    Platform::SystemClock clock;
    Platform::QtScreens screens;
    Platform::X11EventMonitor monitor;
    Platform::NullHapticsBackend haptics;
    Platform::QtTextMeasurer measurer;
    Testing::TempPrefs m_prefs;
    Prefs& prefs = m_prefs.prefs;
    Testing::FakeSoundPlayer sounds;
    Platform::XdgDesktopEntries entries;
    Platform::ProcessLauncher launcher;
    // Must stay above music, which is bound to the object this owns.
    std::unique_ptr<MusicController> m_ownMusic;
    MusicController& music;
    TimerStore timers{clock};
    CalendarStore calendar{clock, entries, launcher};
    AgentStore agents{clock, sounds, prefs};
    AudioLevels audioLevels{nullptr};
    AppIcons icons{entries};
    // Declared before lyrics, which uses its web client.
    Testing::OfflineQuickSearch offlineSearch{clock, prefs, monitor};
    QuickSearch& search = offlineSearch.search;
    Platform::WebServices webServices;
    LyricsStore lyrics{offlineSearch.web, webServices};
    // Last, so it is destroyed first, while the stores handed to it still exist.
    Testing::ViewHarness views;
};
