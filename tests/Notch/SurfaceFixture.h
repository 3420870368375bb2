#pragma once

#include "Base/Prefs.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeHaptics.h"
#include "FakeScreens.h"
#include "FakeSecretStore.h"
#include "FakeSoundPlayer.h"
#include "FakeWebClient.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AppIcons.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Music/LyricsStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/AnswerProviders.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/Haptics.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Platform/DesktopEntries.h"
#include "Platform/KeyFile.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"
#include "Platform/TextMeasurer.h"
#include "TempPrefs.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

/// Everything a notch stands on in a test, made fresh for each: virtual time, described
/// screens, a driven pointer monitor, recorded haptics, preferences at their defaults (but one
/// notch only), the
/// stores the surface reads, and the engine of the harness, which gives the views all of them.
class SurfaceFixture : public ::testing::Test {
protected:
    SurfaceFixture()
    {
        // One notch, on the first screen, unless a test asks for one on every screen.
        prefs.setShowOnAllDisplays(false);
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

    static Platform::ScreenInfo plainScreen(QRect frame = {0, 0, 1920, 1080}, const QString& name = "A")
    {
        return Testing::FakeScreens::plain(name, frame);
    }

    /// What a controller of this fixture shares; `withView` false makes panels without views.
    NotchContext context(bool withView = true)
    {
        return {clock, prefs, screens, feel, search, withView ? &views.engine() : nullptr};
    }
    /// What a manager of this fixture reads and drives.
    NotchManager::Collaborators collaborators(bool withViews = true)
    {
        return {clock,  prefs, screens, monitor,  haptics, measurer,
                search, music, timers,  calendar, agents,  withViews ? &views.engine() : nullptr};
    }

    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::FakeScreens screens;
    Testing::FakeEventMonitor monitor;
    FakeHaptics haptics{clock};
    Testing::TempPrefs m_prefs;
    Prefs& prefs = m_prefs.prefs;
    Platform::QtTextMeasurer measurer;
    Testing::FakeSoundPlayer sounds;
    Platform::XdgDesktopEntries entries;
    Platform::ProcessLauncher launcher;
    MusicController music{clock};
    TimerStore timers{clock};
    CalendarStore calendar{clock, entries, launcher};
    AgentStore agents{clock, sounds, prefs};
    AudioLevels audioLevels{nullptr};
    AppIcons icons{entries};
    Testing::FakeWebClient web;
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    NoAnswerProviders answers;
    QuickSearch search{{clock, prefs, monitor, web, {}, keys, answers, {}}};
    Platform::WebServices webServices;
    LyricsStore lyrics{web, webServices};
    Haptics feel{haptics, prefs, clock};
    Testing::ViewHarness views;
};
