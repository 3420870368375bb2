/*
 * Assembles stores, fakes and a notch manager into one fixture that the demo tests inherit. Real
 * stores run on a fake clock, so time moves only when a test advances it. The constructor prepares
 * the screen and preferences, but the manager exists only after startNotches(), which must come
 * before playground() or stage(). stage() then bundles references to all of this for FeatureDemos,
 * with callbacks that count or supply what a clip asks for.
 */
#pragma once

#include "../Features/Agents/TempHome.h"
#include "../Notch/FakeHaptics.h"
#include "Dev/FeatureDemos.h"
#include "FakeCalendarSource.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeScreens.h"
#include "FakeSecretStore.h"
#include "FakeSoundPlayer.h"
#include "FakeWebClient.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Files/FileShelf.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/AnswerProviders.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchManager.h"
#include "Platform/DesktopEntries.h"
#include "Platform/KeyFile.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"
#include "Platform/TextMeasurer.h"
#include "Settings/PlaygroundTab.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

/// The stores and one notch (without views) that the developer tools drive, on virtual time,
/// with the output folder in a throwaway home.
class DemoStage : public ::testing::Test {
protected:
    DemoStage()
    {
        // Both lines come before any manager exists, so it starts with its single screen and
        // single notch.
        prefs.setShowOnAllDisplays(false);
        screens.setScreens({Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860)});
    }

    void startNotches(QQmlEngine* engine = nullptr)
    {
        manager = std::make_unique<NotchManager>(NotchManager::Collaborators{
            clock, prefs, screens, monitor, haptics, measurer, search, music, timers, calendar, agents, engine});
        manager->start();
        // Lets work that the start has put on the clock run, so tests begin with a settled notch.
        clock.advance(0.5);
    }

    // Dereferences manager, so calling it before startNotches() would be undefined behaviour.
    PlaygroundTab::Stores playground() { return {music, agents, calendar, timers, *manager, prefs}; }

    FeatureDemos::Stage stage()
    {
        // The values are matched by position, so their order must follow the fields of
        // FeatureDemos::Stage. The callbacks capture this and read members when called: demoFiles
        // may be filled after the stage was made.
        return {clock,
                prefs,
                music,
                timers,
                calendar,
                shelf,
                agents,
                *manager,
                search,
                [this] { PlaygroundTab::revertToNormal(playground()); },
                [this] { ++snapDemos; },
                [this] { ++captureDemos; },
                [this] { return demoFiles; }};
    }

    Testing::TempHome home;
    QTemporaryDir runtime;
    // Must follow runtime, whose path it reads while being built. Being destroyed first, it lets
    // go of the variable before the folder is removed.
    Testing::EnvGuard runtimeDir{"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())};
    Log log{nullptr};
    Testing::FakeClock clock;
    Testing::FakeScreens screens;
    Testing::FakeEventMonitor monitor;
    FakeHaptics haptics{clock};
    Testing::TempPrefs m_prefs;
    // An alias into m_prefs, declared after it so that the stores below can take it.
    Prefs& prefs = m_prefs.prefs;
    Platform::QtTextMeasurer measurer;
    Testing::FakeSoundPlayer sounds;
    Platform::XdgDesktopEntries entries;
    Platform::ProcessLauncher launcher;
    FakeCalendarSource calendarSource;
    MusicController music{clock};
    TimerStore timers{clock};
    CalendarStore calendar{clock, entries, launcher, &calendarSource};
    AgentStore agents{clock, sounds, prefs};
    FileShelf shelf{m_prefs.defaults};
    Testing::FakeWebClient web;
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    NoAnswerProviders answers;
    QuickSearch search{{clock, prefs, monitor, web, {}, keys, answers, {}}};
    // Comes after all the objects whose references it receives, so it is destroyed before them.
    std::unique_ptr<NotchManager> manager;

    QList<QUrl> demoFiles;
    int snapDemos = 0;
    int captureDemos = 0;
};
