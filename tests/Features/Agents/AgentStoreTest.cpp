/*
 * Feeds made-up agent events into an AgentStore and checks the sessions, prompts, sounds and
 * signals that come out. Ev values become AgentEvents and go in through record() or, for prompts
 * that need an answer, requestApproval(); the effects are then read back from sessions(),
 * pending() and the glance getters. A fake clock, a fake sound player and temporary preferences
 * stand in for the surroundings, so times and sounds can be compared exactly. The last test reads
 * and drives the same store through QML expressions, as views do.
 */
#include "Features/Agents/AgentStore.h"

#include "Base/Prefs.h"
#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>

using NotchCore::AgentEvent;
using NotchCore::AgentTodo;
using NotchCore::JSONValue;
using NotchCore::PermissionDecision;
using Status = AgentSession::Status;

namespace {

// Shorthand for an AgentEvent with defaults for all but the name. The session is "s1" unless
// given; pass std::nullopt to send an event without a session id. Fields are filled by position,
// so their order matters to the callers.
struct Ev {
    std::string name;
    std::optional<std::string> session = std::string("s1");
    std::optional<std::string> tool = {};
    // JSON text that is borrowed, not copied: it must stay alive until the conversion below has
    // run. Null leaves tool_input unset.
    const char* input = nullptr;
    std::optional<std::string> message = {};

    // Implicit, so an Ev can go straight into record() or requestApproval(). The fixed directory
    // "/work/proj" is why the tests expect the project "proj".
    operator AgentEvent() const
    {
        AgentEvent event(session, name, std::string("/work/proj"), tool);
        if (input)
            event.tool_input = JSONValue::parse(input).value();
        event.message = message;
        return event;
    }
};

class AgentStoreTest : public ::testing::Test {
protected:
    AgentStoreTest()
    {
        // A request for any page but the agents page fails the running test, while the count lets
        // a test tell one opening from none.
        QObject::connect(&store, &AgentStore::openPageRequested, [this](NotchPage page) {
            EXPECT_EQ(page, NotchPage::agents);
            ++opened;
        });
    }

    // Looks the session up afresh by id, so a test can call it again after each event instead of
    // holding on to an earlier result.
    const AgentSession& session(const QString& id = QStringLiteral("s1")) const
    {
        for (const AgentSession& s : store.sessions()) {
            if (s.id == id)
                return s;
        }
        // ASSERT macros need a void function, so a missing session is reported with ADD_FAILURE,
        // which lets the test run on. The static gives the returned reference something that
        // outlives the call.
        static AgentSession none;
        ADD_FAILURE() << "no session " << id.toStdString();
        return none;
    }

    // Sends a prompt and appends each answer to the list, so its size shows how often the callback
    // ran. The callback keeps the pointer, so the list must live as long as an answer can still
    // come.
    QUuid ask(const Ev& event, QList<PermissionDecision>* answers)
    {
        return store.requestApproval(event, [answers](PermissionDecision d) { answers->append(d); });
    }

    // The store is built from the three members above it, so they must stay declared first:
    // members are constructed in this order and destroyed in reverse.
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    AgentStore store{clock, sounds, prefs.prefs};
    int opened = 0;
};

TEST_F(AgentStoreTest, NewSessionsGoFirstKnownOnesStayPut)
{
    // An event without a session id is filed under "default".
    store.record(Ev{"SessionStart", std::nullopt});
    clock.advance(1);
    store.record(Ev{"UserPromptSubmit", std::string("s2")});
    ASSERT_EQ(store.sessions().size(), 2);
    EXPECT_EQ(store.sessions()[0].id, "s2");
    EXPECT_EQ(store.sessions()[1].id, "default");

    const AgentSession& fresh = store.sessions()[0];
    EXPECT_EQ(fresh.project, "proj");
    EXPECT_EQ(fresh.agent, "Claude Code");
    EXPECT_EQ(fresh.status, Status::working);
    EXPECT_EQ(fresh.phase, AgentPhase::thinking);
    EXPECT_EQ(fresh.lastActivity, QStringLiteral("Thinking\u2026"));
    EXPECT_EQ(fresh.startedAt, clock.now());

    clock.advance(1);
    // The known session is updated in place: it stays at index 1 although its event is the newest.
    // Its start time is two seconds old by now, while updatedAt moves to the present.
    store.record(Ev{"Notification", std::nullopt, std::nullopt, nullptr, std::string("Look")});
    EXPECT_EQ(store.sessions()[1].id, "default");
    EXPECT_EQ(store.sessions()[1].status, Status::waiting);
    EXPECT_EQ(store.sessions()[1].lastActivity, "Look");
    EXPECT_EQ(store.sessions()[1].updatedAt, clock.now());
    EXPECT_LT(store.sessions()[1].startedAt, clock.now());
}

TEST_F(AgentStoreTest, AgentAndHostKeepTheLastNonEmptyValue)
{
    AgentEvent first = Ev{"SessionStart"};
    // With no earlier value to keep, a blank agent on the first event stays blank.
    first.agent = "";
    store.record(first);
    EXPECT_EQ(session().agent, "");
    EXPECT_FALSE(session().host);

    AgentEvent named = Ev{"PreToolUse"};
    named.agent = "Codex";
    named.host = "kitty";
    store.record(named);
    // Blank fields on a later event must not wipe the names that an earlier one supplied.
    AgentEvent blank = Ev{"PostToolUse"};
    blank.agent = "";
    blank.host = "";
    store.record(blank);
    EXPECT_EQ(session().agent, "Codex");
    EXPECT_EQ(session().host, QStringLiteral("kitty"));
}

TEST_F(AgentStoreTest, PromptClearsFinishedPlansAndRecentTools)
{
    // Both items are completed, so the next prompt drops the whole plan. The second half of the
    // test leaves B pending, and there both items survive.
    store.record(Ev{"PostToolUse", std::string("s1"), std::string("TodoWrite"),
                    R"({"todos":[{"content":"A","status":"completed"},{"content":"B","status":"completed"}]})"});
    store.record(Ev{"PreToolUse", std::string("s1"), std::string("Bash"), R"({"command":"ls"})"});
    store.record(Ev{"UserPromptSubmit"});
    EXPECT_TRUE(session().todos.empty());
    EXPECT_TRUE(session().recent.isEmpty());
    EXPECT_EQ(session().toolCount, 1);
    EXPECT_FALSE(session().lastPrompt) << "an event without a prompt clears it";

    store.record(Ev{"PostToolUse", std::string("s1"), std::string("TodoWrite"),
                    R"({"todos":[{"content":"A","status":"completed"},{"content":"B","status":"pending"}]})"});
    AgentEvent prompt = Ev{"UserPromptSubmit"};
    prompt.prompt = "again";
    store.record(prompt);
    EXPECT_EQ(session().todos.size(), 2u);
    EXPECT_EQ(session().lastPrompt, QStringLiteral("again"));
}

TEST_F(AgentStoreTest, RecentToolsKeepSixDistinctNeighbours)
{
    // Seven commands go in and six stay, newest first, so c1 falls off the end.
    for (int i = 1; i <= 7; ++i) {
        const std::string input = R"({"command":"c)" + std::to_string(i) + R"("})";
        store.record(Ev{"PreToolUse", std::string("s1"), std::string("Bash"), input.c_str()});
    }
    EXPECT_EQ(session().recent, (QStringList{"Bash: c7", "Bash: c6", "Bash: c5", "Bash: c4", "Bash: c3", "Bash: c2"}));

    store.record(Ev{"PreToolUse", std::string("s1"), std::string("Bash"), R"({"command":"c7"})"});
    EXPECT_EQ(session().recent.first(), "Bash: c7");
    EXPECT_EQ(session().recent.size(), 6);

    // Planning tools set the activity and the phase but stay out of the recent list, so c7 remains
    // at its head.
    for (const char* planning : {"TaskUpdate", "TodoWrite", "mcp__codex__update_plan"}) {
        store.record(Ev{"PreToolUse", std::string("s1"), std::string(planning)});
        EXPECT_EQ(session().lastActivity, planning);
        EXPECT_EQ(session().phase, AgentPhase::thinking);
        EXPECT_EQ(session().recent.first(), "Bash: c7") << planning;
    }
    // c6 is already in the list, just behind c7. It still comes to the front, since only a repeat
    // of the head counts as a neighbour.
    store.record(Ev{"PreToolUse", std::string("s1"), std::string("Bash"), R"({"command":"c6"})"});
    EXPECT_EQ(session().recent.first(), "Bash: c6");
}

TEST_F(AgentStoreTest, FinishedToolsUpdateThePlan)
{
    // An item in progress names the activity. The next call sends one item without a status, so
    // the text falls back to "Updated plan" and the list shrinks to that item.
    store.record(Ev{"PostToolUse", std::string("s1"), std::string("TodoWrite"),
                    R"({"todos":[{"content":"A","status":"completed"},{"content":"B","status":"in_progress"}]})"});
    EXPECT_EQ(session().lastActivity, "Working on: B");

    store.record(Ev{"PostToolUse", std::string("s1"), std::string("TodoWrite"), R"({"todos":[{"content":"A"}]})"});
    EXPECT_EQ(session().lastActivity, "Updated plan");

    // The plan holds one item at this point, so the created task gets the id "2", and it starts as
    // pending.
    AgentEvent create = Ev{"PostToolUse", std::string("s1"), std::string("TaskCreate"), R"({"subject":"Docs"})"};
    store.record(create);
    EXPECT_EQ(session().todos.back(), AgentTodo(std::string("2"), "Docs", "pending"));
    EXPECT_EQ(session().lastActivity, "Updated tasks");

    store.record(Ev{"PostToolUse", std::string("s1"), std::string("TaskUpdate"),
                    R"({"taskId":"2","status":"in_progress","subject":"Write docs"})"});
    EXPECT_EQ(session().lastActivity, "Working on: Write docs");
    // An update for an unknown id is ignored rather than added: the plan still has two items. The
    // status "deleted" below removes task 2 and leaves one.
    store.record(
        Ev{"PostToolUse", std::string("s1"), std::string("TaskUpdate"), R"({"taskId":"9","status":"completed"})"});
    EXPECT_EQ(session().todos.size(), 2u);
    store.record(
        Ev{"PostToolUse", std::string("s1"), std::string("TaskUpdate"), R"({"taskId":"2","status":"deleted"})"});
    EXPECT_EQ(session().todos.size(), 1u);

    store.record(Ev{"PostToolUse", std::string("s1"), std::string("Read"), R"({"file_path":"/a"})"});
    EXPECT_EQ(session().lastActivity, "Read: /a");
    // All seven PostToolUse events count, including the plan updates and the one with the unknown
    // id.
    EXPECT_EQ(session().toolCount, 7);
}

TEST_F(AgentStoreTest, OtherEventsStopAndEnd)
{
    // An event name without special handling still shows its message and marks the session as
    // working. Its title replaces the project name taken from the directory.
    AgentEvent custom = Ev{"Elicitation", std::string("s1"), std::nullopt, nullptr, std::string("Pick one")};
    custom.title = "Renamed";
    store.record(custom);
    EXPECT_EQ(session().project, "Renamed");
    EXPECT_EQ(session().lastActivity, "Pick one");
    EXPECT_EQ(session().status, Status::working);

    store.record(Ev{"Stop"});
    EXPECT_EQ(session().status, Status::done);
    EXPECT_EQ(session().lastActivity, QStringLiteral("Finished \u2014 your turn"));
    EXPECT_EQ(sounds.played, QStringList{"Pop"});

    // Sent through record(), a permission request has no callback to answer. It changes the phase
    // but not the status, and the empty pending list further down shows that it queued no prompt.
    AgentEvent direct = Ev{"PermissionRequest", std::string("s1"), std::string("Bash")};
    store.record(direct);
    EXPECT_EQ(session().phase, AgentPhase::waiting);
    EXPECT_EQ(session().status, Status::done);

    QList<PermissionDecision> answers;
    ask(Ev{"PermissionRequest", std::string("gone"), std::string("Bash")}, &answers);
    // Dismissing hides the session but leaves its prompt open. The SessionEnd that follows must
    // therefore find the prompt by session id, without a listed session, and deny it so the caller
    // is not left waiting.
    store.dismiss(session(QStringLiteral("gone")));
    store.record(Ev{"SessionEnd", std::string("gone")});
    EXPECT_EQ(answers, QList<PermissionDecision>{PermissionDecision::deny});
    EXPECT_TRUE(store.pending().isEmpty());
    store.record(Ev{"SessionEnd", std::string("s1")});
    EXPECT_TRUE(store.sessions().isEmpty());
}

TEST_F(AgentStoreTest, ApprovalsAreAnsweredAtMostOnce)
{
    QSignalSpy attention(&store, &AgentStore::attentionCountChanged);
    QList<PermissionDecision> answers;
    const QUuid id =
        ask(Ev{"PermissionRequest", std::string("s1"), std::string("Bash"), R"({"command":"rm /tmp/x"})"}, &answers);
    ASSERT_EQ(store.pending().size(), 1);
    // A copy, because deciding removes the entry from pending() and the test needs the item again
    // for a second decision.
    const PendingApproval item = store.pending().first();
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.tool, "Bash");
    EXPECT_EQ(item.project, "proj");
    EXPECT_EQ(item.summary, "Bash: rm /tmp/x");
    // The tool input is written back as JSON, which here escapes each slash as "\/". The summary
    // keeps the plain text.
    EXPECT_EQ(item.detail, QStringLiteral(R"({"command":"rm \/tmp\/x"})"));
    EXPECT_EQ(session().status, Status::waiting);
    EXPECT_EQ(session().phase, AgentPhase::waiting);
    EXPECT_EQ(session().lastActivity, "Waiting for approval: Bash: rm /tmp/x");
    // The open prompt and the waiting session each count once, which gives 2.
    EXPECT_EQ(store.attentionCount(), 2);
    EXPECT_EQ(sounds.played, QStringList{"Tink"});
    EXPECT_EQ(opened, 1);
    EXPECT_GE(attention.count(), 1);

    store.decide(item, PermissionDecision::allow);
    // The prompt is already gone, so the callback does not run again and the answer stays "allow".
    // The session text and phase do follow this later call.
    store.decide(item, PermissionDecision::deny);
    EXPECT_EQ(answers, QList<PermissionDecision>{PermissionDecision::allow});
    EXPECT_EQ(session().status, Status::working);
    EXPECT_EQ(session().phase, AgentPhase::thinking) << "the second decision still updates the session";
    EXPECT_EQ(session().lastActivity, "Denied: Bash: rm /tmp/x");
    EXPECT_EQ(store.attentionCount(), 0);

    const QUuid other = ask(Ev{"PermissionRequest", std::string("s1"), std::string("Bash")}, &answers);
    const PendingApproval expiring = store.pending().first();
    // Expiry drops the prompt without calling the callback, so the list still holds just the first
    // answer after the late decision below.
    store.expire(other);
    EXPECT_TRUE(store.pending().isEmpty());
    EXPECT_EQ(session().status, Status::waiting) << "expiry leaves the session alone";
    store.decide(expiring, PermissionDecision::allow);
    EXPECT_EQ(answers.size(), 1) << "an expired prompt is never answered";
    EXPECT_EQ(session().phase, AgentPhase::running);
    EXPECT_EQ(session().lastActivity, "Approved: Bash");
}

TEST_F(AgentStoreTest, AutoOpenFollowsThePreference)
{
    QList<PermissionDecision> answers;
    // The preference is read when the request arrives. Turning it back on afterwards does not open
    // the page for a prompt already queued, and the sound plays either way.
    prefs.prefs.setAgentAutoOpen(false);
    ask(Ev{"PermissionRequest", std::nullopt, std::string("Bash")}, &answers);
    prefs.prefs.setAgentAutoOpen(true);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(sounds.played, QStringList{"Tink"});
    EXPECT_EQ(store.pending().first().sessionID, "default");
    EXPECT_EQ(store.sessions().first().id, "default");
}

TEST_F(AgentStoreTest, ApprovalCardShowsOnlyTheLeadingToolNameRemoved)
{
    // request() strips the tool name and colon only at the start of the summary. A bare "Bash" has
    // no colon and stays whole; "Edit: Bash: x" starts with another name and is left alone.
    PendingApproval item;
    item.tool = QStringLiteral("Bash");
    const struct {
        QString summary, shown;
    } cases[] = {
        {"Bash: echo 'Bash: done'", "echo 'Bash: done'"},
        {"Bash", "Bash"},
        {"Edit: Bash: x", "Edit: Bash: x"},
    };
    for (const auto& c : cases) {
        item.summary = c.summary;
        EXPECT_EQ(item.request(), c.shown);
    }
}

TEST_F(AgentStoreTest, DemoRunsThroughTheRealPaths)
{
    store.simulate(QStringLiteral("start"));
    store.simulate(QStringLiteral("progress"));
    const AgentSession& demo = session(QStringLiteral("demo-session"));
    EXPECT_EQ(demo.project, "quillmere");
    EXPECT_EQ(demo.status, Status::working);
    EXPECT_EQ(demo.phase, AgentPhase::writing);
    EXPECT_EQ(demo.lastActivity, "Edit: /Users/you/quillmere/Sources/SettingsView.qml");
    // One entry only: the demo's plan items do not show up among the recent tools.
    EXPECT_EQ(demo.recent, QStringList{demo.lastActivity});
    ASSERT_EQ(demo.todos.size(), 4u);
    EXPECT_EQ(demo.todos[1], AgentTodo(std::nullopt, "Build settings screen", "in_progress"));
    EXPECT_EQ(demo.toolCount, 1);
    EXPECT_EQ(demo.lastPrompt, QStringLiteral("Add a settings screen"));

    // An unknown step is ignored: the three prompts counted below are the demo's, the self-test's
    // and the one for s1.
    store.simulate(QStringLiteral("nonsense"));
    store.simulate(QStringLiteral("permission"));
    QList<PermissionDecision> selfTest;
    ask(Ev{"PermissionRequest", std::string("selftest"), std::string("Bash")}, &selfTest);
    QList<PermissionDecision> real;
    ask(Ev{"PermissionRequest", std::string("s1"), std::string("Bash")}, &real);
    ASSERT_EQ(store.pending().size(), 3);

    // Clears the demo and "selftest" sessions together with their prompts, and denies the
    // self-test prompt so its caller gets an answer. The prompt for s1 stays open and unanswered.
    store.clearSimulation();
    EXPECT_EQ(selfTest, QList<PermissionDecision>{PermissionDecision::deny});
    EXPECT_TRUE(real.isEmpty());
    ASSERT_EQ(store.pending().size(), 1);
    EXPECT_EQ(store.pending().first().sessionID, "s1");
    ASSERT_EQ(store.sessions().size(), 1);
    EXPECT_EQ(store.sessions().first().id, "s1");
}

TEST_F(AgentStoreTest, GlanceChoosesOneSessionAndPhase)
{
    // One event; the clock moves by advance before it is recorded, so 0 gives it the same time as
    // the step before.
    struct Step {
        const char* session;
        const char* name;
        const char* tool = nullptr;
        double advance = 0;
    };
    // Each row lists its events in order and the expected glance; a null session means none is
    // chosen. In the tie row, b and a stop at the same moment and a wins because it was added last
    // and so sits in front. In the row after it, b sits behind a but stopped 5 later, so b wins.
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool pendingElsewhere;
        const char* session;
        AgentPhase phase;
    } cases[] = {
        {"waiting beats working", {{"b", "Notification"}, {"a", "UserPromptSubmit"}}, false, "b", AgentPhase::waiting},
        {"a prompt of an unlisted session", {{"a", "PreToolUse", "Read"}}, true, "a", AgentPhase::waiting},
        {"latest finished, ties to the front",
         {{"c", "Stop"}, {"b", "Stop", nullptr, 5}, {"a", "Stop"}},
         false,
         "a",
         AgentPhase::done},
        {"newer finished further back",
         {{"b", "Stop"}, {"a", "Stop"}, {"b", "Stop", nullptr, 5}},
         false,
         "b",
         AgentPhase::done},
        {"idle is never chosen", {{"a", "SessionStart"}}, false, nullptr, AgentPhase::thinking},
        {"working, phase still idle", {{"a", "PostToolUse", "Custom"}}, false, "a", AgentPhase::thinking},
        {"working, phase already done",
         {{"a", "Stop"}, {"a", "PostToolUse", "Custom"}},
         false,
         "a",
         AgentPhase::thinking},
        {"working phase shows", {{"a", "PreToolUse", "Bash"}}, false, "a", AgentPhase::running},
        {"nothing at all", {}, false, nullptr, AgentPhase::thinking},
    };
    for (const auto& c : cases) {
        // A new store for each row keeps sessions from leaking between rows. The clock is shared
        // and carries on, so rows may rely on time differences but not on absolute times.
        AgentStore glance(clock, sounds, prefs.prefs);
        for (const Step& step : c.steps) {
            clock.advance(step.advance);
            Ev event{step.name, std::string(step.session)};
            if (step.tool)
                event.tool = step.tool;
            glance.record(event);
        }
        if (c.pendingElsewhere) {
            // Leaves a prompt whose session is no longer listed. The glance then shows the waiting
            // phase although the chosen session is a, which is itself only working.
            glance.requestApproval(Ev{"PermissionRequest", std::string("elsewhere")}, [](PermissionDecision) {});
            glance.dismiss(QStringLiteral("elsewhere"));
        }
        const auto chosen = glance.glanceSession();
        EXPECT_EQ(chosen ? chosen->id.toStdString() : std::string("none"), c.session ? c.session : "none") << c.name;
        EXPECT_EQ(glance.glancePhase(), c.phase) << c.name;
    }
}

} // namespace

namespace {

TEST(AgentStoreQml, ViewsReadTheListsAndTheGlance)
{
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    AgentStore store(clock, sounds, prefs.prefs);
    store.simulate(QStringLiteral("start"));
    store.simulate(QStringLiteral("progress"));
    store.simulate(QStringLiteral("permission"));

    // Declared after the store, so the engine is destroyed first and no expression can reach a
    // store that is gone. A context property does not take ownership of the object.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("store"), &store);
    // Evaluates one expression against the root context. An error in it, such as reading a
    // property of undefined, fails the test with the expression's text.
    const auto eval = [&](const char* code) {
        QQmlExpression expression(engine.rootContext(), nullptr, QString::fromUtf8(code));
        const QVariant value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << code << ": " << expression.error().toString().toStdString();
        return value;
    };
    EXPECT_EQ(eval("store.sessions[0].project").toString(), "quillmere");
    EXPECT_EQ(eval("store.sessions[0].status").toString(), "waiting");
    EXPECT_EQ(eval("store.sessions[0].todos[1].status").toString(), "in_progress");
    EXPECT_EQ(eval("store.pending[0].request").toString(), "npm install --save left-pad");
    EXPECT_EQ(eval("store.attentionCount").toInt(), 2);
    EXPECT_EQ(eval("store.glancePhase").toString(), "waiting");
    EXPECT_EQ(eval("store.glanceSession.id").toString(), "demo-session");

    // From QML a decision takes the prompt's id and a bool, where true means allow, as the
    // "Approved" text below confirms.
    eval("store.decide(store.pending[0].id, true)");
    EXPECT_TRUE(store.pending().isEmpty());
    EXPECT_EQ(store.sessions().first().lastActivity, "Approved: Bash: npm install --save left-pad");
    eval("store.dismiss('demo-session')");
    EXPECT_TRUE(store.sessions().isEmpty());
    // With no session left, the glance session reaches QML as undefined, which comes back as an
    // invalid QVariant.
    EXPECT_FALSE(eval("store.glanceSession").isValid());
}

} // namespace
