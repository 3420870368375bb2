/*
 * Exercises the playground tab's helpers without loading its view. The revert tests put real
 * stores and one notch into a demo state, hand them over as one bundle, move a fake clock on and
 * read the same stores back. The sample notices go through the settings actions to that same
 * notch. The self-test cases run a real agent server on a local port, so they wait on the event
 * loop instead of the fake clock. Log lines are counted as proof that something ran, and how
 * often.
 */
#include "Settings/PlaygroundTab.h"
#include "Platform/Updates.h"
#include "Settings/SettingsActions.h"

#include "../Notch/SurfaceFixture.h"
#include "Features/Agents/AgentServer.h"
#include "LogCount.h"
#include "TempHome.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

class RevertToNormal : public SurfaceFixture {
protected:
    void SetUp() override
    {
        screens.setScreens({Testing::FakeScreens::withCutout("A", {0, 0, 1920, 1080}, 32, 860, 860)});
        manager = std::make_unique<NotchManager>(collaborators(false));
        // Time on this clock moves only through advance(), so the half second lets work scheduled
        // by start() run before the controllers are counted.
        manager->start();
        clock.advance(0.5);
        // The tests take controllers().first(), which needs a list that is not empty.
        ASSERT_EQ(manager->controllers().size(), 1);
    }
    void TearDown() override { manager.reset(); }

    // Dereferences the manager, so it may be called only between SetUp and TearDown.
    PlaygroundTab::Stores stores() { return {music, agents, calendar, timers, *manager, prefs}; }
    QStringList labels() const
    {
        QStringList out;
        for (const NotchTimer& t : timers.timers())
            out << t.label;
        return out;
    }

    std::unique_ptr<NotchManager> manager;
};

TEST_F(RevertToNormal, UndoesEveryDemoAndLeavesTheRestAlone)
{
    NotchController* notch = manager->controllers().first();
    music.setMockEnabled(true);
    // Movie differs from the kind expected after the revert, so the reset to music can be seen.
    music.setMockKind(MediaKind::movie);
    notch->state().setLyricsOpen(true);
    agents.simulate("start");
    agents.simulate("permission");
    calendar.injectDemoMeeting(true);
    // A one-second timer is past its end after 1.5 seconds and rings. The 300-second timers start
    // after that advance, so they are still counting at the revert.
    timers.start(1, QStringLiteral("Egg"));
    clock.advance(1.5);
    ASSERT_TRUE(timers.isRinging());
    for (const char* label : {"Playground", "Tea", "tea", "Playground", "Pasta"})
        timers.start(300, QString::fromLatin1(label));
    manager->flash(NotchToast::battery(20));
    notch->open(NotchPage::music);
    prefs.setForcedStyle(DisplayStyle::pill);
    prefs.setNotchHidden(true);
    // The page list is the user's own choice, not a demo, and has to come through unchanged.
    const QStringList pages{"timers", "music"};
    prefs.setPageNames(pages);

    PlaygroundTab::revertToNormal(stores());
    clock.advance(1);

    EXPECT_FALSE(music.mockEnabled());
    EXPECT_EQ(music.mockKind(), MediaKind::music);
    EXPECT_TRUE(music.title().isEmpty());
    EXPECT_TRUE(agents.pending().isEmpty());
    EXPECT_TRUE(agents.sessions().isEmpty());
    // Passes on an empty calendar too: only items whose id starts with "demo" are refused.
    for (const CalendarItem& item : calendar.items())
        EXPECT_FALSE(item.id.startsWith("demo")) << item.id.toStdString();
    // Exactly "Playground" and "Tea" go, in any number; other letter cases stay.
    EXPECT_EQ(labels(), (QStringList{"tea", "Pasta"}));
    EXPECT_FALSE(timers.isRinging());
    EXPECT_EQ(prefs.forcedStyle(), DisplayStyle::auto_);
    EXPECT_FALSE(prefs.notchHidden());
    EXPECT_EQ(prefs.pageNames(), pages);
    // The controllers are read afresh, since changing the style or hiding the notch may have
    // replaced the one held in the pointer above.
    for (NotchController* each : manager->controllers()) {
        EXPECT_FALSE(each->state().lyricsOpen());
        EXPECT_FALSE(each->state().isOpen());
        EXPECT_FALSE(each->state().toast().has_value());
    }
    EXPECT_EQ(Testing::logCount(log, "Playground: reverted to normal"), 1);
}

TEST_F(RevertToNormal, WritesNoPreferenceThatIsAlreadyAtRest)
{
    // Both spies must exist before the revert, as they count only signals sent after their
    // creation.
    QSignalSpy style(&prefs, &Prefs::forcedStyleChanged);
    QSignalSpy hidden(&prefs, &Prefs::notchHiddenChanged);
    NotchController* before = manager->controllers().first();
    PlaygroundTab::revertToNormal(stores());
    clock.advance(1);
    EXPECT_EQ(style.count(), 0);
    EXPECT_EQ(hidden.count(), 0);
    // The notches were not rebuilt.
    EXPECT_EQ(manager->controllers().first(), before);
    // The log line is written even when there was nothing to undo.
    EXPECT_EQ(Testing::logCount(log, "Playground: reverted to normal"), 1);
}

// The notices tab's sample buttons show their toast whatever the notice switches say.
TEST_F(RevertToNormal, SampleNoticesShowEvenWithTheirSwitchOff)
{
    Updates updates;
    SettingsActions actions(updates, clock);
    EXPECT_FALSE(actions.flashSample("battery")) << "no surface yet";
    actions.setNotchManager(manager.get());
    prefs.setAlertBattery(false);
    ASSERT_TRUE(actions.flashSample("battery"));
    const std::optional<NotchToast>& toast = manager->controllers().first()->state().toast();
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(*toast, NotchToast::battery(20));
    ASSERT_TRUE(actions.flashSample("bluetooth"));
    EXPECT_EQ(*manager->controllers().first()->state().toast(),
              NotchToast::bluetooth("AirPods Pro", "airpodspro", true, 82));
    // An unknown sample name is refused with false.
    EXPECT_FALSE(actions.flashSample("nothing"));
}

TEST(CutoutCaption, NamesTheFirstNotchInWholePoints)
{
    EXPECT_EQ(PlaygroundTab::cutoutCaption(QSizeF(185, 32)),
              "This display's notch is 185 × 32 pt. A dashed outline traces it: green means nothing is hidden under "
              "the camera, red marks what is (also written to the log).");
    // Fractions are cut off, not rounded: 184.9 gives 184 and 32.5 gives 32.
    EXPECT_TRUE(PlaygroundTab::cutoutCaption(QSizeF(184.9, 32.5)).startsWith("This display's notch is 184 × 32 pt."));
    EXPECT_EQ(PlaygroundTab::cutoutCaption(std::nullopt), "No notch on this display, so there's nothing to outline.");
}

// Members are built from the top down and destroyed in reverse, so the server goes before the
// store it points to, and the store before the clock, sounds and preferences it uses.
class SelfTest : public ::testing::Test {
protected:
    Log log{nullptr};
    Testing::TempHome home;
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    AgentStore store{clock, sounds, prefs.prefs};
    AgentServer server{&store, clock};
};

// The request goes to our own running server, waits there as a prompt of the session
// "selftest", and the reply after Allow is logged with its status and body.
TEST_F(SelfTest, APromptThatIsAllowedLogsTheReply)
{
    // Port 0 lets the system pick a free port, which port() then reports.
    server.start(0);
    ASSERT_GT(server.port(), 0);
    PlaygroundTab::selfTest(server.port(), server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.pending().isEmpty(); }, 10000));
    // Copied out of the list, because deciding may remove the entry that first() refers to.
    const PendingApproval prompt = store.pending().first();
    EXPECT_EQ(prompt.sessionID, "selftest");
    // The request is still held open here: no reply is logged until the prompt is decided.
    EXPECT_EQ(Testing::logCount(log, "Self-test reply"), 0);

    store.decide(prompt, NotchCore::PermissionDecision::allow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(log, "Self-test reply") > 0; }, 10000));
    EXPECT_EQ(Testing::logCount(
                  log,
                  "Self-test reply 200: "
                  R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"),
              1)
        << log.lines().join('\n').toStdString();
}

// Someone else's listener on the port never sees the token.
TEST_F(SelfTest, NothingIsSentToAPortOurServerDoesNotHold)
{
    QTcpServer stranger;
    ASSERT_TRUE(stranger.listen(QHostAddress::LocalHost, 0));
    server.start(0);
    // Both listeners are open at once, so their ports differ and the server's own port cannot
    // match the one passed in.
    PlaygroundTab::selfTest(stranger.serverPort(), server);
    // Gives a connection attempt a turn of the event loop to arrive before the check that there is
    // none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(stranger.hasPendingConnections());
    EXPECT_EQ(Testing::logCount(log,
                                QStringLiteral("Self-test reply -1: the hook server is not listening on port %1")
                                    .arg(stranger.serverPort())),
              1);
}

TEST(SelfTestBody, IsCompactJsonInItsOrder)
{
    // The raw text is compared because the order counts: session_id stands before hook_event_name,
    // which a QJsonObject, sorting its keys, would not keep.
    EXPECT_EQ(PlaygroundTab::selfTestBody(),
              R"({"session_id":"selftest","hook_event_name":"PermissionRequest","cwd":"/tmp/selftest",)"
              R"("tool_name":"Bash","tool_input":{"command":"echo hello from the HTTP self-test"}})");
}

} // namespace
