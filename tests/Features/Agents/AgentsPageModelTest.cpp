/*
 * Checks the agents page model in two ways. The first group calls its static functions on
 * hand-built sessions, so no store or clock is involved. The fixture group puts hook events and
 * approval requests into an AgentStore and reads back what the model shows for them. Answers given
 * through the model travel the other way: the store runs the callback given with the request,
 * which adds to the fixture's list of decisions. Time comes from a fake clock, so elapsed texts
 * are exact.
 */
#include "Features/Agents/AgentsPageModel.h"
#include "Base/MotionTuning.h"

#include "Features/Agents/AgentIconLook.h"

#include "Design/Design.h"
#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using NotchCore::AgentEvent;
using NotchCore::AgentTodo;
using NotchCore::JSONValue;
using NotchCore::PermissionDecision;
using Status = AgentSession::Status;

namespace {

// Sets id, status and to-dos and leaves the rest at its defaults, so a test that needs a phase,
// recent steps or an activity sets it on the result.
AgentSession session(const char* id, Status status, std::vector<AgentTodo> todos = {})
{
    AgentSession s;
    s.id = QString::fromLatin1(id);
    s.status = status;
    s.todos = std::move(todos);
    return s;
}

// The status is the raw word, so a list can mix open, finished and cancelled items.
AgentTodo todo(const char* content, const char* status)
{
    return AgentTodo(std::nullopt, content, status);
}

// Keeps the row order, so one list comparison checks wording, order and count together.
QStringList texts(const QList<AgentsPageModel::StepRow>& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out.append(row.text);
    return out;
}

// The working directory is /work/ plus the session id, which is why the project name expected
// later equals the id. The input must be valid JSON, since the parse result is unwrapped with no
// fallback.
AgentEvent permission(const char* sessionId, const char* tool, const char* input)
{
    AgentEvent event(std::string(sessionId), "PermissionRequest", std::string("/work/") + sessionId, std::string(tool));
    event.tool_input = JSONValue::parse(input).value();
    return event;
}

// Leave the tool out for events that concern the session as a whole, such as SessionStart.
AgentEvent hook(const char* sessionId, const char* name, std::optional<std::string> tool = {})
{
    return AgentEvent(std::string(sessionId), name, std::string("/work/") + sessionId, std::move(tool));
}

// Gives the session one to-do in progress, enough to make it win the focus over an idle session.
AgentEvent plan(const char* sessionId)
{
    AgentEvent event = hook(sessionId, "PostToolUse", "TodoWrite");
    event.tool_input = JSONValue::parse(R"({"todos":[{"content":"Write it","status":"in_progress"}]})").value();
    return event;
}

} // namespace

TEST(AgentsPageModelLogic, FocusPrefersActiveSessionsWithTodos)
{
    const std::vector<AgentTodo> some{todo("a", "pending")};
    const struct {
        const char* name;
        QList<AgentSession> sessions;
        // Index into sessions, or -1 when there is nothing to focus. In the second case index 0
        // has to-dos but is done, index 1 is active without to-dos, so index 2 wins.
        qsizetype focus;
    } cases[] = {
        {"none", {}, -1},
        {"active with to-dos beats earlier active",
         {session("done", Status::done, some), session("working", Status::working),
          session("waiting", Status::waiting, some)},
         2},
        {"first active without to-dos",
         {session("idle", Status::idle), session("w", Status::working), session("x", Status::waiting)},
         1},
        {"no active: the first", {session("idle", Status::idle), session("done", Status::done)}, 0},
        {"waiting counts as active", {session("done", Status::done, some), session("wait", Status::waiting, some)}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentsPageModel::focusIndex(c.sessions), c.focus) << c.name;
}

TEST(AgentsPageModelLogic, TodoRowsListByStatusAndCountAll)
{
    // One item of each status plus a second pending one, given out of display order so that the
    // sorting shows.
    const AgentSession s = session("s", Status::working,
                                   {todo("done one", "completed"), todo("later", "pending"), todo("now", "in_progress"),
                                    todo("gone", "cancelled"), todo("later too", "pending")});
    // Items in progress come first, then pending, then completed; the two pending ones keep their
    // given order. The cancelled item gets no row.
    EXPECT_EQ(texts(AgentsPageModel::todoRows(s)), (QStringList{"now", "later", "later too", "done one"}));
    EXPECT_EQ(AgentsPageModel::todoHeader(s), QStringLiteral("Tasks \u00B7 1 of 5 done"));
    // The cancelled item still counts in the total: 1 completed of 5 gives 0.2, in step with the
    // header.
    EXPECT_DOUBLE_EQ(AgentsPageModel::todoProgress(s), 0.2);

    const auto rows = AgentsPageModel::todoRows(s);
    // Each row is icon, tint, text and dim. Only the completed one is dimmed.
    const AgentsPageModel::StepRow expected[] = {
        {"circle.dotted.circle", QColor(Qt::white), "now", false},
        {"circle", DS::N::dotIdle.color(), "later", false},
        {"circle", DS::N::dotIdle.color(), "later too", false},
        {"checkmark.circle.fill", QColor::fromRgbF(0.3f, 0.9f, 0.45f), "done one", true},
    };
    // Must stop the test on a wrong size, because the loop below indexes four rows.
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
}

TEST(AgentsPageModelLogic, RecentRowsShowFiveAndMarkTheRunningTool)
{
    AgentSession s = session("s", Status::working);
    // Six entries against a limit of five: the list is cut at its end, so "one" drops out and
    // "six" stays on top.
    s.recent = {"six", "five", "four", "three", "two", "one"};
    const struct {
        Status status;
        const char* firstIcon;
        QColor firstTint;
    } cases[] = {
        {Status::working, "circle.dotted.circle", QColor(Qt::white)},
        {Status::waiting, "checkmark.circle.fill", AgentsPageModel::kCheckGreen},
        {Status::done, "checkmark.circle.fill", AgentsPageModel::kCheckGreen},
    };
    for (const auto& c : cases) {
        // Only the status changes between cases, so any difference in the first row comes from it
        // alone.
        s.status = c.status;
        const auto rows = AgentsPageModel::recentRows(s);
        EXPECT_EQ(texts(rows), (QStringList{"six", "five", "four", "three", "two"}));
        EXPECT_EQ(rows[0].icon, QString::fromLatin1(c.firstIcon));
        EXPECT_EQ(rows[0].tint, c.firstTint);
        // The top row stays undimmed even when its icon is already a check; the rows under it are
        // dimmed whatever the status.
        EXPECT_FALSE(rows[0].dim);
        for (int i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].icon, QStringLiteral("checkmark.circle.fill"));
            EXPECT_TRUE(rows[i].dim);
        }
    }
}

TEST(AgentsPageModelLogic, TextsAndColours)
{
    EXPECT_EQ(AgentsPageModel::noStepsText(Status::done), QStringLiteral("All done \u2014 your turn"));
    // Only a done session gets the "your turn" wording; the other three statuses share one text.
    for (const Status status : {Status::working, Status::waiting, Status::idle})
        EXPECT_EQ(AgentsPageModel::noStepsText(status), QStringLiteral("No tasks yet"));

    // Zero gives an empty text and not "0 more waiting", so a lone request carries no count.
    EXPECT_EQ(AgentsPageModel::moreText(0), QString());
    EXPECT_EQ(AgentsPageModel::moreText(1), QStringLiteral("\u00B7 1 more waiting"));
    EXPECT_EQ(AgentsPageModel::moreText(12), QStringLiteral("\u00B7 12 more waiting"));
    EXPECT_EQ(AgentsPageModel::headline(QStringLiteral("Bash")), QStringLiteral("Allow Bash?"));

    EXPECT_EQ(AgentsPageModel::phaseColor(AgentPhase::thinking), DS::N::thinking.color());
    // Thinking, checked above, takes its tint from the design colours; these phases must pass
    // through the shared phase colours unchanged.
    for (const AgentPhase phase : {AgentPhase::reading, AgentPhase::writing, AgentPhase::running, AgentPhase::waiting,
                                   AgentPhase::done, AgentPhase::idle})
        EXPECT_EQ(AgentsPageModel::phaseColor(phase), AgentPhases::color(phase));

    AgentSession s = session("s", Status::working);
    s.phase = AgentPhase::running;
    s.lastActivity = QStringLiteral("npm test");
    EXPECT_EQ(AgentsPageModel::statusLine(s),
              AgentPhases::label(AgentPhase::running) + QStringLiteral(" \u00B7 npm test"));
    // One line break means the detail text is exactly two lines.
    EXPECT_EQ(AgentsPageModel::emptyDetail().count(QLatin1Char('\n')), 1);
}

TEST(AgentsPageModelLogic, AgentIconFallsBackToHostThenPlaceholder)
{
    const QString agent = QStringLiteral("image://appicons/agent"), host = QStringLiteral("image://appicons/host");
    // The main icon is the agent's, or the host's if the agent has none. A badge needs both icons
    // and enough room: sizes 32 and 28 get one, 20 does not. With only a host, the host is already
    // the main icon, so a badge would repeat it.
    const struct {
        QString agent, host;
        double size;
        QString main, badge;
    } cases[] = {
        {agent, host, 32, agent, host}, {agent, host, 28, agent, host}, {agent, host, 20, agent, {}},
        {{}, host, 32, host, {}},       {agent, {}, 32, agent, {}},     {{}, {}, 32, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentIconLook::main(c.agent, c.host), c.main) << c.size;
        EXPECT_EQ(AgentIconLook::badge(c.agent, c.host, c.size), c.badge) << c.size;
    }
}

TEST(AgentsPageModelLogic, HoverTiming)
{
    // The duration is 0.38 divided by the speed, so speed 2 gives 0.19. Speed 0.1 is held at 0.3,
    // giving about 1.27 seconds and not 3.8. Reduced motion is a fixed 0.2 that ignores the speed.
    const struct {
        bool reduceMotion;
        double speed, seconds;
    } cases[] = {
        {false, 1.0, 0.38}, {false, 2.0, 0.19}, {false, 0.1, 0.38 / 0.3}, {true, 1.0, 0.2}, {true, 2.0, 0.2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AgentsPageModel::hoverSeconds(c.reduceMotion, c.speed, MotionTuning::kNeutralBounce), c.seconds,
                    1e-9)
            << c.speed;
}

TEST(AgentsPageModelLogic, ElapsedText)
{
    const QDateTime from(QDate(2026, 3, 2), QTime(9, 0));
    // At most two neighbouring units are shown, and a second unit of zero is left out. The rest is
    // dropped, not rounded: 86399 seconds is 23 hr, 59 min and 59 sec, shown without the seconds.
    // A start in the future shows its distance, so -30 reads "30 sec".
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0 sec"},
        {59, "59 sec"},
        {60, "1 min"},
        {61, "1 min, 1 sec"},
        {3599, "59 min, 59 sec"},
        {3600, "1 hr"},
        {3660, "1 hr, 1 min"},
        {86399, "23 hr, 59 min"},
        {86400, "1 day"},
        {2 * 86400 + 3 * 3600, "2 days, 3 hr"},
        {-30, "30 sec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentsPageModel::elapsedText(from, from.addSecs(c.seconds)), QString::fromLatin1(c.text))
            << c.seconds;
}

// Joins a model to a store on one shared fake clock. The store is built from the clock, sounds and
// preferences, so those are declared before it; the model comes after the store and is therefore
// destroyed first.
class AgentsPageModelStore : public ::testing::Test {
protected:
    AgentsPageModelStore()
    {
        model.setClock(&clock);
        model.setStore(&store);
    }

    // Answers are appended as they arrive, so decisions lists them in the order given, not the
    // order asked.
    QUuid ask(const AgentEvent& event)
    {
        return store.requestApproval(event, [this](PermissionDecision d) { decisions.append(d); });
    }

    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    AgentStore store{clock, sounds, prefs.prefs};
    AgentsPageModel model;
    QList<PermissionDecision> decisions;
};

TEST_F(AgentsPageModelStore, FormFollowsPendingThenSessionsThenEmpty)
{
    EXPECT_EQ(model.form(), QStringLiteral("empty"));
    EXPECT_FALSE(model.canDecide());

    QSignalSpy changes(&model, &AgentsPageModel::contentChanged);
    store.record(hook("s1", "PreToolUse", "Read"));
    EXPECT_EQ(model.form(), QStringLiteral("sessions"));
    // At least one signal is required; how many a single event causes is left open.
    EXPECT_GE(changes.count(), 1);

    ask(permission("s1", "Bash", R"({"command":"ls"})"));
    EXPECT_EQ(model.form(), QStringLiteral("approval"));
    EXPECT_TRUE(model.canDecide());

    // Answering removes the only request, and since s1 is still known the page falls back to
    // sessions and not to empty.
    model.decide(true);
    EXPECT_EQ(decisions, (QList<PermissionDecision>{PermissionDecision::allow}));
    EXPECT_EQ(model.form(), QStringLiteral("sessions"));

    model.dismiss(QStringLiteral("s1"));
    EXPECT_EQ(model.form(), QStringLiteral("empty"));
    // With nothing pending a decision must do nothing: the count stays at the one answer from
    // before.
    model.decide(false);
    EXPECT_EQ(decisions.size(), 1);
}

TEST_F(AgentsPageModelStore, ApprovalShowsTheOldestWithTheCountOfOthers)
{
    ask(permission("s1", "Bash", R"({"command":"ls"})"));
    EXPECT_EQ(model.approval().value("moreText").toString(), QString());
    EXPECT_EQ(model.approval().value("headline").toString(), QStringLiteral("Allow Bash?"));
    EXPECT_EQ(model.approval().value("request").toString(), QStringLiteral("ls"));
    EXPECT_EQ(model.approval().value("project").toString(), QStringLiteral("s1"));

    ask(permission("s2", "Edit", R"({"file_path":"/a/b.txt"})"));
    ask(permission("s3", "Bash", R"({"command":"echo Bash: hi"})"));
    EXPECT_EQ(model.approval().value("request").toString(), QStringLiteral("ls"));
    // Three are pending and one is on show, so two are waiting. Newer requests must not push the
    // oldest off the page.
    EXPECT_EQ(model.approval().value("moreText").toString(), QStringLiteral("\u00B7 2 more waiting"));

    // Denies s1, then allows s2, which leaves s3 on show.
    model.decide(false);
    model.decide(true);
    // A command that itself holds "Bash: " keeps it; only the leading tool name goes.
    EXPECT_EQ(model.approval().value("request").toString(), QStringLiteral("echo Bash: hi"));
    EXPECT_EQ(decisions, (QList<PermissionDecision>{PermissionDecision::deny, PermissionDecision::allow}));
}

TEST_F(AgentsPageModelStore, SessionRowsDimAllButTheFocus)
{
    // A session that has only started is idle, so the busy one takes the focus although it was
    // recorded second.
    store.record(hook("idle", "SessionStart"));
    store.record(plan("busy"));
    EXPECT_TRUE(model.single() == false);
    EXPECT_EQ(model.focusId(), QStringLiteral("busy"));
    const QVariantList rows = model.sessionRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("id").toString(), QStringLiteral("busy"));
    EXPECT_DOUBLE_EQ(rows[0].toMap().value("opacity").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(rows[1].toMap().value("opacity").toDouble(), 0.7);
    EXPECT_TRUE(model.steps().value("hasTodos").toBool());
    EXPECT_EQ(model.steps().value("header").toString(), QStringLiteral("Tasks \u00B7 0 of 1 done"));

    // Removing the focused session moves the focus to the remaining one and switches to the
    // single-session view.
    model.dismiss(QStringLiteral("busy"));
    EXPECT_TRUE(model.single());
    EXPECT_EQ(model.focused().value("id").toString(), QStringLiteral("idle"));
    EXPECT_EQ(model.steps().value("emptyText").toString(), QStringLiteral("No tasks yet"));
}

TEST_F(AgentsPageModelStore, ElapsedKeepsItselfCurrentOnlyWhileSessionsShow)
{
    store.record(hook("s1", "PreToolUse", "Read"));
    EXPECT_EQ(model.elapsed(), QStringLiteral("0 sec"));
    // 65 seconds is 1 min, 5 sec, and no new event is recorded in between: the passing of time
    // alone must change the text.
    clock.advance(65);
    EXPECT_EQ(model.elapsed(), QStringLiteral("1 min, 5 sec"));

    ask(permission("s1", "Bash", R"({"command":"ls"})"));
    EXPECT_EQ(model.elapsed(), QString());
    // Nothing may stay scheduled on the clock while an approval covers the sessions, or the page
    // would keep waking for a text no one sees.
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(AgentsPageModelStore, LongTextsAreCutForShowOnly)
{
    const std::string huge(1'000'000, 'x');
    AgentEvent event = hook("s1", "PostToolUse", "TodoWrite");
    // The filler is a plain letter, so it can be spliced into the JSON without escaping.
    event.tool_input = JSONValue::parse(R"({"todos":[{"content":")" + huge + R"(","status":"in_progress"}]})").value();
    store.record(event);
    // A cut text is one character longer than the limit because the ellipsis is added after the
    // kept part.
    const auto cut = [](const QString& text) {
        return text.size() == AgentsPageModel::kShownCharacters + 1 && text.endsWith(QChar(0x2026));
    };
    const QVariantMap step = model.steps().value("rows").toList().value(0).toMap();
    EXPECT_TRUE(cut(step.value("text").toString()));
    EXPECT_TRUE(cut(model.focused().value("lastActivity").toString()));
    // Cutting belongs to the model alone; the store must keep the full million characters.
    EXPECT_EQ(store.sessions().first().todos.front().content.size(), huge.size());

    ask(permission("s2", "Bash", (R"({"command":")" + huge + R"("})").c_str()));
    EXPECT_TRUE(cut(model.approval().value("request").toString()));
    EXPECT_EQ(store.pending().first().request().size(), qsizetype(huge.size()));

    // A text at the limit is whole; a pair of surrogates across it is never split.
    const QString full(AgentsPageModel::kShownCharacters, QLatin1Char('a'));
    EXPECT_EQ(AgentsPageModel::shown(full), full);
    // The emoji takes two UTF-16 units, so the text is one unit over the limit and the cut would
    // fall between them. The whole emoji goes, leaving one letter fewer than the limit plus the
    // ellipsis.
    const QString before(AgentsPageModel::kShownCharacters - 1, QLatin1Char('a'));
    EXPECT_EQ(AgentsPageModel::shown(before + QString::fromUtf8("😀")), before + QChar(0x2026));
}
