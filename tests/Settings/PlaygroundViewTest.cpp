// The playground tab over the real stores and one notch (without views), driven through the
// accessibility interface of its controls: each Try is found by its accessible name and run
// by its press action, as an assistive tool does, and its effect is read off the stores.
#include "Notch/PageLabels.h"
#include "Platform/Updates.h"
#include "Settings/ControlCenterModel.h"
#include "Settings/FeedbackActions.h"
#include "Settings/PlaygroundActions.h"

#include "../Notch/SurfaceFixture.h"
#include "FakeCrashReports.h"
#include "FakeSpeech.h"
#include "Features/Search/VoiceAsk.h"
#include "LogCount.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

namespace {

// Holds everything the tab reaches: the stores of the base fixture, one running notch, and fakes
// for the microphone, speech and crash reports. SetUp starts the notch first, then provides the
// objects to the harness and loads the tab. Tests press controls by name and read the results from
// the stores or the notch.
class PlaygroundView : public SurfaceFixture {
protected:
    void SetUp() override
    {
        screens.setScreens({Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860)});
        manager = std::make_unique<NotchManager>(collaborators(false));
        manager->start();
        clock.advance(0.5);
        ASSERT_EQ(manager->controllers().size(), 1);
        // Everything is provided before loadType(), so the tab finds its objects when it is
        // created.
        for (Testing::ViewHarness* harness : {&tab}) {
            // The type is spelled out so that the fake clock is provided as the Platform::Clock
            // interface, not under its own class.
            harness->provide<Platform::Clock>(clock);
            harness->provide(m_prefs.motion);
            harness->provide(prefs);
            harness->provide(music);
            harness->provide(log);
            harness->provide(model);
            harness->provide(actions);
            harness->provide(feedback);
        }
        root = tab.loadType(QStringLiteral("PlaygroundTab"), {{"width", 680}}, {10, 10});
        ASSERT_NE(root, nullptr) << tab.errors().toStdString();
    }
    // The manager is declared first and would otherwise be destroyed last, after the tab, the
    // actions and the voice objects. Resetting it here ends it while they still exist.
    void TearDown() override { manager.reset(); }

    // The shown control whose accessible name is `name` (one with actions, for `actionable`).
    QAccessibleInterface* control(const QString& name, bool actionable = false) const
    {
        // Walks the items breadth first, so the match nearest the root wins. A hidden item is
        // dropped together with its children. With `actionable`, a plain text that carries the
        // same name as a button is passed over and the search goes on.
        QList<QQuickItem*> queue{root};
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (!item->isVisible())
                continue;
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item)) {
                if (face->text(QAccessible::Name) == name
                    && (!actionable || (face->actionInterface() && !face->actionInterface()->actionNames().isEmpty())))
                    return face;
            }
            queue += item->childItems();
        }
        return nullptr;
    }
    // Runs the control's press (or toggle) action; false when there is no such control.
    bool press(const QString& name) const
    {
        // True means only that a control with actions was found and its action was called. Whether
        // it had an effect is for the test to check.
        QAccessibleInterface* face = control(name, true);
        if (!face)
            return false;
        const QStringList actions = face->actionInterface()->actionNames();
        // Controls that offer no press action, as a switch may, are run by their toggle action
        // instead.
        const QString action = actions.contains(QAccessibleActionInterface::pressAction())
            ? QAccessibleActionInterface::pressAction()
            : QAccessibleActionInterface::toggleAction();
        face->actionInterface()->doAction(action);
        // Lets queued signals and view updates run, so the caller can read the result at once.
        QCoreApplication::processEvents();
        return true;
    }

    // Looked up on each call instead of being kept, so it follows the manager's current first
    // controller.
    NotchState& notch() { return manager->controllers().first()->state(); }
    std::optional<NotchToast> toast() { return notch().toast(); }

    std::unique_ptr<NotchManager> manager;
    Updates updates;
    ControlCenterModel model{nullptr};
    Testing::FakeCrashReports crashes;
    // The link opener reports success without opening anything.
    FeedbackActions feedback{{screens, crashes, clock, entries}, [](const QUrl&) { return true; }};
    // The pointers come from a function because they cannot be collected yet: the manager is still
    // null while this member is built, and `voice` is declared further down. The function must
    // therefore not be called before SetUp has made the manager.
    PlaygroundActions actions{prefs, clock, updates, model, [this] {
                                  PlaygroundActions::Reach reach;
                                  reach.music = &music;
                                  reach.timers = &timers;
                                  reach.calendar = &calendar;
                                  reach.agents = &agents;
                                  reach.notches = manager.get();
                                  reach.search = &search;
                                  reach.askByVoice = [this] { voice.start(); };
                                  return reach;
                              }};
    Testing::FakeVoiceInput microphone;
    Testing::FakeSpeechRecognizer recognizer;
    Testing::FakeSpeechOutput speech;
    VoiceAsk voice{{clock, prefs, search, {}, [this] { return VoiceAsk::Devices{&microphone, &recognizer, &speech}; }}};
    // Declared after the model, feedback and actions it is provided with, so the view is destroyed
    // before they are.
    Testing::ViewHarness tab{{700, 3600}, QStringLiteral("playground")};
    QQuickItem* root = nullptr;
};

TEST_F(PlaygroundView, NoticesFlashTheirToastWhateverTheirSwitchSays)
{
    using Level = NotchToast::LevelKind;
    // A control's name is the button's text, a colon and the title of its row, which tells apart
    // the many buttons that read "Try".
    struct Case {
        const char* control;
        NotchToast toast;
    };
    const Case cases[] = {
        {"Try: Computer unlocked", NotchToast::unlocked()},
        {"Try: Low battery (20 / 10 / 5 %)", NotchToast::battery(20)},
        {"Try: Charger connected", NotchToast::charging(64)},
        {"Try: Fully charged", NotchToast::fullyCharged()},
        {"Try: Power saver on / off", NotchToast::lowPower(true)},
        {"AirPods: Bluetooth device (with its battery)", NotchToast::bluetooth("AirPods Pro", "airpodspro", true, 82)},
        {"Keyboard: Bluetooth device (with its battery)",
         NotchToast::bluetooth("Magic Keyboard", "keyboard", false, std::nullopt)},
        {"Online: Online / offline", NotchToast::network(true, true)},
        {"Offline: Online / offline", NotchToast::network(false, false)},
        {"Try: Display connected / disconnected", NotchToast::display("Studio Display", true)},
        {"Try: Caps Lock on / off", NotchToast::capsLock(true)},
        {"Silent: Silent (sound muted / unmuted)", NotchToast::silent(true)},
        {"Sound on: Silent (sound muted / unmuted)", NotchToast::silent(false)},
        {"50 %: Volume level when it changes", NotchToast::level(Level::volume, 0.5, false)},
        {"30 %: Brightness level on the brightness keys", NotchToast::level(Level::brightness, 0.3, false)},
        {"Try: a notice", NotchToast::unlocked()},
    };
    // The names must match the declared properties exactly: for an unknown name setProperty() only
    // adds a dynamic property, and the real switch would stay as it was.
    for (const char* name : {"alertUnlock", "alertBattery", "alertNetwork", "alertSilent", "hudVolume"})
        prefs.setProperty(name, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Without this, a press that shows nothing would leave the previous case's toast in place
        // to be read.
        manager->clearToast();
        ASSERT_TRUE(press(c.control));
        ASSERT_TRUE(toast().has_value());
        EXPECT_EQ(*toast(), c.toast);
    }
}

TEST_F(PlaygroundView, TimerAlarmAndLyricsDemosReachTheStoresAndTheNotch)
{
    // A shut notch is reported as "closed" whatever page it holds, so one comparison covers both
    // the page and whether it is open.
    const auto page = [&] {
        return notch().isOpen() ? NotchPages::toString(notch().page()) : QStringLiteral("closed");
    };
    // Stands for the user's own timer, which neither the alarms nor the revert may remove.
    timers.start(600, QStringLiteral("Pasta"));
    for (const char* ring : {"Ring now: Running timer", "Try: Timer alarm"}) {
        SCOPED_TRACE(ring);
        // Each pass starts silent and closed, so the second button cannot pass on the ringing or
        // the open page left by the first.
        timers.stopRinging();
        manager->controllers().first()->close();
        clock.advance(0.5);
        ASSERT_TRUE(press(ring));
        ASSERT_TRUE(timers.ringing().has_value());
        EXPECT_EQ(timers.ringing()->label, "Timer");
        EXPECT_EQ(timers.ringing()->total, 60);
        EXPECT_EQ(page(), "timers");
    }
    // Only 0.95 seconds pass on the clock from here to the end of the test, so this ten-second
    // timer is still counting when the revert has to remove it.
    ASSERT_TRUE(press("10 s: Running timer"));
    QStringList labels;
    for (const NotchTimer& t : timers.timers())
        labels << t.label;
    EXPECT_EQ(labels, (QStringList{"Pasta", "Playground"}));

    ASSERT_TRUE(press("Lyrics demo"));
    EXPECT_TRUE(music.mockEnabled());
    EXPECT_EQ(music.mockKind(), MediaKind::music);
    EXPECT_EQ(page(), "music");
    // The lyrics open on a delay: still shut right after the press, open once 0.45 seconds have
    // passed.
    EXPECT_FALSE(notch().lyricsOpen());
    clock.advance(0.45);
    EXPECT_TRUE(notch().lyricsOpen());
    EXPECT_TRUE(tab.texts().contains(QStringLiteral("Now showing: ") + music.sourceName() + " · " + music.title()
                                     + " · playing"))
        << tab.texts().join(" | ").toStdString();

    // The way back: no demo track, no ringing, no demo timer; the user's own timer runs on.
    ASSERT_TRUE(press("Revert to normal"));
    clock.advance(0.5);
    EXPECT_FALSE(music.mockEnabled());
    EXPECT_FALSE(timers.ringing().has_value());
    labels.clear();
    for (const NotchTimer& t : timers.timers())
        labels << t.label;
    EXPECT_EQ(labels, QStringList{"Pasta"});
    EXPECT_EQ(page(), "closed");
    EXPECT_TRUE(tab.texts().contains("Now showing: nothing"));
}

TEST_F(PlaygroundView, AskByVoiceOpensSearchAndListens)
{
    // The voice request reaches the notch through this signal, so it has to be connected before
    // the press.
    QObject::connect(&search, &QuickSearch::toggleRequested, manager.get(), &NotchManager::toggleSearch);
    ASSERT_TRUE(press("Ask by voice: Read answers aloud"));
    clock.advance(0.5);
    EXPECT_TRUE(voice.listening());
    EXPECT_TRUE(microphone.running);
    EXPECT_TRUE(notch().searching());
    EXPECT_TRUE(notch().isOpen());
    // Heard words reach the search field.
    recognizer.hear(QStringLiteral("what time is it in tokyo"));
    EXPECT_EQ(search.query(), QStringLiteral("what time is it in tokyo"));
}

TEST_F(PlaygroundView, AtMaxShowsTheFullLevelBumpsAndShakes)
{
    // The shake is checked through the taps the fake haptics record, so the preference has to be
    // on first.
    prefs.setHaptics(true);
    for (const auto& [control, kind] :
         {std::pair{"At max: Volume level when it changes", NotchToast::LevelKind::volume},
          std::pair{"At max: Brightness level on the brightness keys", NotchToast::LevelKind::brightness}}) {
        SCOPED_TRACE(control);
        // Both counters carry over from the first control to the second, so each pass compares
        // with the values just before its own press. The nudge must grow by exactly one, the taps
        // by at least one.
        const double nudge = notch().nudge();
        const size_t taps = haptics.taps.size();
        ASSERT_TRUE(press(control));
        clock.advance(0.5);
        EXPECT_EQ(*toast(), NotchToast::level(kind, 1.0, false));
        EXPECT_GT(haptics.taps.size(), taps);
        EXPECT_EQ(notch().nudge(), nudge + 1);
    }
}

TEST_F(PlaygroundView, PageButtonsOpenTheNotchAndResetRestoresTheMotionDefaults)
{
    prefs.setPageNames({"timers", "files"});
    // Lets the tab rebuild its page buttons from the new list before they are looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(control("Open Music"), nullptr) << "only the enabled pages have a button";
    // The first press opens a closed notch; the second has to change the page of one that is
    // already open.
    for (const char* page : {"files", "timers"}) {
        ASSERT_TRUE(press(QStringLiteral("Open ") + PageLabels::title(page)));
        EXPECT_TRUE(notch().isOpen());
        EXPECT_EQ(NotchPages::toString(notch().page()), page);
    }
    ASSERT_TRUE(press("Close the notch"));
    clock.advance(0.5);
    EXPECT_FALSE(notch().isOpen());

    // The page switches: the last page cannot go, a new one goes in its place in the order.
    ASSERT_TRUE(press("Timer"));
    EXPECT_EQ(prefs.pageNames(), QStringList{"files"});
    ASSERT_TRUE(press("Files"));
    // The switch can still be pressed, yet the list stays at its single page.
    EXPECT_EQ(prefs.pageNames(), QStringList{"files"});
    ASSERT_TRUE(press("Agents"));
    // "agents" lands ahead of "files" although it was added later, so a new page is not simply
    // appended.
    EXPECT_EQ(prefs.pageNames(), (QStringList{"agents", "files"}));

    // Each value differs from its default checked below (60 against 110, 0.4 against 0.22, 1.5
    // against 1.0, 0.04 against 0.5), so a setting the reset skips shows up.
    prefs.setSwipeDistance(60);
    prefs.setSwipeHold(0.4);
    prefs.setReverseSwipe(true);
    prefs.setMotionSpeed(1.5);
    prefs.setMotionBounce(0.04);
    QCoreApplication::processEvents();
    EXPECT_TRUE(control("Swipe sensitivity: 60 pt"));
    EXPECT_TRUE(control("Bounciness: None"));
    ASSERT_TRUE(press("Reset to defaults"));
    EXPECT_EQ(prefs.swipeDistance(), 110);
    EXPECT_EQ(prefs.swipeHold(), 0.22);
    EXPECT_FALSE(prefs.reverseSwipe());
    EXPECT_EQ(prefs.motionSpeed(), 1.0);
    EXPECT_EQ(prefs.motionBounce(), 0.5);
    for (const char* text : {"Swipe sensitivity: 110 pt", "Pause after a page flip: 0.22 s", "Animation speed: 1.0×",
                             "Bounciness: Default"})
        EXPECT_TRUE(control(text)) << text;
    tab.grab(QStringLiteral("playground-tab"));
}

TEST(PlaygroundTexts, BounceNamesSwipeLabelsAndNowShowing)
{
    // The pairs sit on the edges of the ranges: 0.04 is still "None" and 0.05 already "Subtle",
    // 0.39 still "Subtle" and 0.4 already "Default".
    const std::pair<double, const char*> bounces[] = {{0, "None"},      {0.04, "None"},   {0.05, "Subtle"},
                                                      {0.39, "Subtle"}, {0.4, "Default"}, {0.65, "Playful"}};
    for (const auto& [bounce, name] : bounces)
        EXPECT_EQ(PlaygroundActions::bounceName(bounce), name) << bounce;
    EXPECT_EQ(PlaygroundActions::swipeLabel(40), "40 pt");
    // The fraction is cut off, not rounded up to 200.
    EXPECT_EQ(PlaygroundActions::swipeLabel(199.9), "199 pt");
    // An empty source name means nothing is playing, even with a title and the playing flag set.
    EXPECT_EQ(PlaygroundActions::nowShowing("", "Song A", true), "Now showing: nothing");
    EXPECT_EQ(PlaygroundActions::nowShowing("Spotify", "Song A", true), "Now showing: Spotify · Song A · playing");
    EXPECT_EQ(PlaygroundActions::nowShowing("Spotify", "Song A", false), "Now showing: Spotify · Song A · paused");
}

// The console keeps following once the log holds its most lines: the count of lines stays
// the same then, while new ones keep coming.
TEST_F(PlaygroundView, ConsoleFollowsNewLinesPastTheCap)
{
    auto* list = tab.find(QStringLiteral("console"));
    ASSERT_NE(list, nullptr);
    // Compares the bottom of the visible part with the end of the content, with one pixel of
    // slack. The origin counts because a list view's content need not start at 0: with origin 200,
    // content height 1000 and view height 300, the end is at 1200 and contentY 899 is enough, as
    // 899 + 300 = 1199.
    const auto atEnd = [list] {
        return list->property("contentY").toDouble() + list->height()
            >= list->property("contentHeight").toDouble() + list->property("originY").toDouble() - 1;
    };
    // Twenty lines more than the log keeps, so the oldest ones have been dropped and the count
    // stands at its cap.
    for (int i = 0; i < Log::kMaxLines + 20; ++i)
        Log::info(QStringLiteral("line %1").arg(i));
    // A thousand lines laid out one by one: slow on a loaded machine and under the sanitizers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().size() == Log::kMaxLines && atEnd(); }, 30000));
    // The user scrolls up; nothing new, nothing moves.
    list->setProperty("contentY", list->property("originY").toDouble());
    QCoreApplication::processEvents();
    EXPECT_FALSE(atEnd());
    Log::info(QStringLiteral("one more"));
    EXPECT_EQ(log.lines().size(), Log::kMaxLines);
    // A new line brings the view back to the end even from the top, and it has to do so without
    // any change in the line count.
    EXPECT_TRUE(QTest::qWaitFor(atEnd, 30000));
}

} // namespace
