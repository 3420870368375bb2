/*
 * Turns hook events into a list of agent sessions and a list of held permission prompts. record()
 * copies or creates the event's session, updates it and stores it through writeBack().
 * requestApproval() adds a prompt, keeps its resolver in m_resolvers under the same id, and feeds
 * record() a Notification so the session shows as waiting. decide(), expire() and an ending
 * session each take the resolver out of the hash as they drop the prompt, so it cannot run twice.
 * Edits to either list end in changed(), which signals the views and recomputes the attention
 * count.
 */
#include "Features/Agents/AgentStore.h"

#include "Base/Prefs.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/SoundPlayer.h"

#include <algorithm>

using NotchCore::AgentEvent;
using NotchCore::AgentTodo;
using NotchCore::JSONValue;
using NotchCore::PermissionDecision;

namespace {

const QString kDefaultSession = QStringLiteral("default");
const QString kDemoSession = QStringLiteral("demo-session");
// simulate() does not use this key; it is here so that clearSimulation() can find the prompt and
// session posted under it.
const QString kSelfTestSession = QStringLiteral("selftest");
// Has to agree with the limit documented at AgentSession::recent.
constexpr qsizetype kRecentLimit = 6;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::optional<QString> text(const std::optional<std::string>& value)
{
    return value ? std::optional<QString>(text(*value)) : std::nullopt;
}

// Events without a session id all share the one "default" session, so two agents that send none
// are shown as a single entry.
QString sessionKey(const AgentEvent& event)
{
    return event.session_id ? text(*event.session_id) : kDefaultSession;
}

// The size test must come first: the subtraction is unsigned and would wrap for a value shorter
// than the suffix. For a 14-character value and the 11-character "update_plan", the comparison
// starts at position 3.
bool endsWith(const std::string& value, std::string_view suffix)
{
    return value.size() >= suffix.size() && value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// With several steps in progress the first in list order is named. For steps completed,
// in_progress, pending, the second one's content follows "Working on: "; with none in progress the
// caller's text is returned unchanged.
QString workingOn(const std::vector<AgentTodo>& todos, const QString& otherwise)
{
    const auto active =
        std::find_if(todos.begin(), todos.end(), [](const AgentTodo& todo) { return todo.status == "in_progress"; });
    return active == todos.end() ? otherwise : QStringLiteral("Working on: ") + text(active->content);
}

} // namespace

// These names are what QML reads as the session's status, so renaming one also changes what the
// views compare against. A value outside the enum gives an empty text.
QString AgentSession::toString(Status status)
{
    switch (status) {
    case Status::working:
        return QStringLiteral("working");
    case Status::waiting:
        return QStringLiteral("waiting");
    case Status::idle:
        return QStringLiteral("idle");
    case Status::done:
        return QStringLiteral("done");
    }
    return {};
}

QVariantList AgentSession::todoValues() const
{
    QVariantList values;
    for (const AgentTodo& todo : todos) {
        values.append(QVariantMap{
            {QStringLiteral("id"), todo.id ? text(*todo.id) : QString()},
            {QStringLiteral("content"), text(todo.content)},
            {QStringLiteral("status"), text(todo.status)},
        });
    }
    return values;
}

// Strips one prefix only. With tool "Bash", the summary "Bash: echo Bash: x" loses its first 6
// characters and becomes "echo Bash: x"; a summary without the prefix comes back as it is.
QString PendingApproval::request() const
{
    const QString prefix = tool + QStringLiteral(": ");
    return summary.startsWith(prefix) ? summary.mid(prefix.size()) : summary;
}

// The clock, sounds and preferences are kept as references, so all three must outlive the store.
AgentStore::AgentStore(Platform::Clock& clock, Platform::SoundPlayer& sounds, const Prefs& prefs, QObject* parent)
    : QObject(parent), m_clock(clock), m_sounds(sounds), m_prefs(prefs)
{
}

AgentStore* AgentStore::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<AgentStore>(engine);
}

QDateTime AgentStore::now() const
{
    // Only compared and measured, never shown as a time of day.
    return m_clock.nowUtc();
}

// A held prompt and its waiting session are counted separately: one prompt plus the session that
// requestApproval() set to waiting gives 2.
int AgentStore::attentionCount() const
{
    const auto waiting = std::count_if(m_sessions.begin(), m_sessions.end(), [](const AgentSession& session) {
        return session.status == AgentSession::Status::waiting;
    });
    return static_cast<int>(m_pending.size() + waiting);
}

qsizetype AgentStore::indexOf(const QString& sessionId) const
{
    for (qsizetype i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions[i].id == sessionId)
            return i;
    }
    return -1;
}

// Call this after the lists have been edited, since listeners read them back from within the
// signals. glanceChanged follows a change to either list because glancePhase() looks at both. The
// attention count has its own check: an edit such as a working session's new activity text leaves
// the number alone and sends no signal for it.
void AgentStore::changed(bool sessions, bool pending)
{
    if (sessions)
        emit sessionsChanged();
    if (pending)
        emit pendingChanged();
    if (sessions || pending)
        emit glanceChanged();
    const int count = attentionCount();
    if (count != m_attentionCount) {
        m_attentionCount = count;
        emit attentionCountChanged();
    }
}

// A known session keeps its place and a new one goes to the front, so the list is ordered by first
// appearance, not by latest activity.
void AgentStore::writeBack(const AgentSession& session)
{
    const qsizetype index = indexOf(session.id);
    if (index >= 0)
        m_sessions[index] = session;
    else
        m_sessions.prepend(session);
    changed(true, false);
}

void AgentStore::removeSessions(const QString& sessionId)
{
    const auto removed = m_sessions.removeIf([&](const AgentSession& s) { return s.id == sessionId; });
    if (removed > 0)
        changed(true, false);
}

// An unknown id changes nothing and sends no signal, so a second removal of the same prompt does
// no harm.
void AgentStore::removePending(const QUuid& id)
{
    const auto removed = m_pending.removeIf([&](const PendingApproval& p) { return p.id == id; });
    if (removed > 0)
        changed(false, true);
}

void AgentStore::record(const AgentEvent& event)
{
    const QString key = sessionKey(event);
    const std::string& name = event.hook_event_name;

    // Handled before the lookup below, which would otherwise create a session just to end it. The
    // prompts are denied even when the session was already dismissed, so their agents still get an
    // answer.
    if (name == "SessionEnd") {
        removeSessions(key);
        // Collected into a separate list because removePending() edits m_pending, which must not
        // happen while iterating over it.
        QList<PendingApproval> ending;
        std::copy_if(m_pending.begin(), m_pending.end(), std::back_inserter(ending),
                     [&](const PendingApproval& p) { return p.sessionID == key; });
        for (const PendingApproval& approval : ending) {
            // take() removes the resolver before it is called, so a call back into the store from
            // inside it finds nothing left to resolve.
            if (Resolver resolve = m_resolvers.take(approval.id))
                resolve(PermissionDecision::deny);
            removePending(approval.id);
        }
        return;
    }

    // All edits below go to a copy; m_sessions stays untouched until writeBack() at the end, so
    // listeners see the event applied as a whole.
    const qsizetype index = indexOf(key);
    AgentSession session;
    if (index >= 0) {
        session = m_sessions[index];
    } else {
        session.id = key;
        session.project = text(event.projectName());
        session.agent = event.agent ? text(*event.agent) : QStringLiteral("Claude Code");
        session.status = AgentSession::Status::working;
        session.phase = AgentPhase::idle;
        session.lastActivity = QStringLiteral("Started");
        session.startedAt = now();
    }

    session.updatedAt = now();
    // A missing or empty host or agent leaves the known value standing, so later events need not
    // repeat it.
    if (event.host && !event.host->empty())
        session.host = text(*event.host);
    if (event.agent && !event.agent->empty())
        session.agent = text(*event.agent);
    // Computed from the phase before this event, for every event kind that gets here. Status is
    // set separately by the branches below.
    session.phase = NotchCore::nextPhase(event, session.phase);

    using Status = AgentSession::Status;
    if (name == "SessionStart") {
        session.status = Status::idle;
        session.lastActivity = QStringLiteral("Session started");
    } else if (name == "UserPromptSubmit") {
        session.status = Status::working;
        // A prompt event without text clears the previous prompt instead of keeping it.
        session.lastPrompt = text(event.prompt);
        session.lastActivity = QStringLiteral("Thinking\u2026");
        // A fully completed plan is dropped when the next prompt starts, while one with open steps
        // is carried over. The recent tools are cleared either way, so they cover the current
        // prompt only.
        const bool allDone = std::all_of(session.todos.begin(), session.todos.end(),
                                         [](const AgentTodo& todo) { return todo.status == "completed"; });
        if (!session.todos.empty() && allDone)
            session.todos.clear();
        session.recent.clear();
    } else if (name == "PreToolUse") {
        session.status = Status::working;
        const QString summary = text(event.toolSummary());
        session.lastActivity = summary;
        // Plan upkeep still shows as the last activity but is kept out of the recent tools. The
        // rfind() from position 0 is a prefix test, so every tool whose name begins with "Task"
        // counts as planning.
        const bool planning = event.tool_name
            && (*event.tool_name == "TodoWrite" || event.tool_name->rfind("Task", 0) == 0
                || endsWith(*event.tool_name, "update_plan"));
        // Only a direct repeat is skipped: A, A is stored once, but A, B, A keeps all three. The
        // seventh summary pushes out the oldest.
        if (!planning && (session.recent.isEmpty() || session.recent.first() != summary)) {
            session.recent.prepend(summary);
            while (session.recent.size() > kRecentLimit)
                session.recent.removeLast();
        }
    } else if (name == "PostToolUse") {
        session.status = Status::working;
        session.toolCount += 1;
        // A full to-do list replaces the stored one, while a task change edits it in place. The
        // full list is tried first, and a tool that carries neither just shows its summary.
        if (auto todos = event.todos()) {
            session.todos = std::move(*todos);
            session.lastActivity = workingOn(session.todos, QStringLiteral("Updated plan"));
        } else if (const auto change = event.taskChange()) {
            NotchCore::applyTaskChange(*change, session.todos);
            session.lastActivity = workingOn(session.todos, QStringLiteral("Updated tasks"));
        } else {
            session.lastActivity = text(event.toolSummary());
        }
    } else if (name == "Notification") {
        session.status = Status::waiting;
        session.lastActivity = event.message ? text(*event.message) : QStringLiteral("Needs your attention");
    } else if (name == "Stop") {
        session.status = Status::done;
        session.lastActivity = QStringLiteral("Finished \u2014 your turn");
        m_sounds.play(QStringLiteral("Pop"));
    } else {
        // Other event names leave the status as it was; for a session first seen here that is
        // working. A title replaces the project name.
        if (event.message)
            session.lastActivity = text(*event.message);
        if (event.title)
            session.project = text(*event.title);
    }

    writeBack(session);
}

// The returned id is what expire() needs to drop this prompt later.
QUuid AgentStore::requestApproval(const AgentEvent& event, Resolver resolve)
{
    PendingApproval approval;
    approval.id = QUuid::createUuid();
    approval.sessionID = sessionKey(event);
    approval.project = text(event.projectName());
    approval.tool = event.tool_name ? text(*event.tool_name) : QStringLiteral("Tool");
    approval.summary = text(event.toolSummary());
    // Input that cannot be encoded leaves the detail unset; the prompt is still shown with its
    // summary.
    if (event.tool_input) {
        const auto encoded = event.tool_input->encode();
        if (encoded.ok())
            approval.detail = text(encoded.value());
    }
    approval.receivedAt = now();

    // Prompt and resolver are both stored before the signal, so a listener that answers at once
    // finds the resolver.
    m_pending.append(approval);
    m_resolvers.insert(approval.id, std::move(resolve));
    changed(false, true);

    // Sending a Notification through record() reuses its waiting state and creates the session if
    // this prompt is the first thing heard from it.
    record(AgentEvent(event.session_id, "Notification", event.cwd, std::nullopt, std::nullopt,
                      "Waiting for approval: " + event.toolSummary(), std::nullopt, event.agent));

    m_sounds.play(QStringLiteral("Tink"));
    if (m_prefs.agentAutoOpen())
        emit openPageRequested(NotchPage::agents);
    return approval.id;
}

// The resolver is destroyed uncalled, so whoever expires a prompt has to answer its request by
// other means. The session's status is not touched.
void AgentStore::expire(const QUuid& id)
{
    m_resolvers.remove(id);
    removePending(id);
}

void AgentStore::decide(const PendingApproval& pending, PermissionDecision decision)
{
    // A copy: callers pass an entry of m_pending, which removePending frees.
    const PendingApproval item = pending;
    // For a prompt that has already been answered or expired, take() returns an empty function and
    // nothing is called.
    if (Resolver resolve = m_resolvers.take(item.id))
        resolve(decision);
    removePending(item.id);

    // A session dismissed in the meantime is not brought back; the prompt is answered all the
    // same.
    const qsizetype index = indexOf(item.sessionID);
    if (index >= 0) {
        AgentSession session = m_sessions[index];
        const bool allowed = decision == PermissionDecision::allow;
        session.status = AgentSession::Status::working;
        session.phase = allowed ? AgentPhase::running : AgentPhase::thinking;
        session.lastActivity = (allowed ? QStringLiteral("Approved: ") : QStringLiteral("Denied: ")) + item.summary;
        writeBack(session);
    }
    Log::info(QStringLiteral("Agent ") + text(std::string(NotchCore::toString(decision))) + QStringLiteral(": ")
              + Log::escaped(item.summary));
}

// Text that is not a UUID parses to the null id, which matches no prompt. The loop must return
// right after decide(), because that call removes an entry from the list being iterated.
void AgentStore::decide(const QString& approvalId, bool allow)
{
    const QUuid id(approvalId);
    for (const PendingApproval& item : m_pending) {
        if (item.id == id) {
            decide(item, allow ? PermissionDecision::allow : PermissionDecision::deny);
            return;
        }
    }
}

void AgentStore::dismiss(const AgentSession& session)
{
    removeSessions(session.id);
}

void AgentStore::dismiss(const QString& sessionId)
{
    removeSessions(sessionId);
}

// The demo events take the same path as real ones through record() and requestApproval(), under
// their own session id. The resolver of the demo prompt only logs, as no agent is waiting for it.
void AgentStore::simulate(const QString& kind)
{
    const auto demo = [](std::string name) {
        return AgentEvent(kDemoSession.toStdString(), std::move(name), "/Users/you/quillmere");
    };
    const auto object = [](JSONValue::Object members) { return JSONValue::makeObject(std::move(members)); };
    const auto string = [](const char* value) { return JSONValue::makeString(value); };

    if (kind == QLatin1String("start")) {
        AgentEvent event = demo("UserPromptSubmit");
        event.prompt = "Add a settings screen";
        record(event);
    } else if (kind == QLatin1String("progress")) {
        JSONValue::Array steps;
        for (const auto& [content, status] :
             {std::pair{"Read existing views", "completed"}, std::pair{"Build settings screen", "in_progress"},
              std::pair{"Wire preferences", "pending"}, std::pair{"Run tests", "pending"}})
            steps.push_back(object({{"content", string(content)}, {"status", string(status)}}));
        AgentEvent plan = demo("PostToolUse");
        plan.tool_name = "TodoWrite";
        plan.tool_input = object({{"todos", JSONValue::makeArray(std::move(steps))}});
        record(plan);
        AgentEvent edit = demo("PreToolUse");
        edit.tool_name = "Edit";
        edit.tool_input = object({{"file_path", string("/Users/you/quillmere/Sources/SettingsView.qml")}});
        record(edit);
    } else if (kind == QLatin1String("permission")) {
        AgentEvent event = demo("PermissionRequest");
        event.tool_name = "Bash";
        event.tool_input = object({{"command", string("npm install --save left-pad")}});
        requestApproval(event, [](PermissionDecision decision) {
            Log::info(QStringLiteral("Demo approval resolved: ") + text(std::string(NotchCore::toString(decision))));
        });
    } else if (kind == QLatin1String("notify")) {
        AgentEvent event = demo("Notification");
        event.message = "Claude is waiting for your input";
        record(event);
    } else if (kind == QLatin1String("stop")) {
        record(demo("Stop"));
    }
}

void AgentStore::clearSimulation()
{
    // The self-test's prompt is denied too, so its held request is answered rather than
    // left waiting for a session that is gone.
    const QList<PendingApproval> snapshot = m_pending;
    // Walks a copy, since each decide() removes its entry from m_pending.
    for (const PendingApproval& approval : snapshot) {
        if (approval.sessionID == kDemoSession || approval.sessionID == kSelfTestSession)
            decide(approval, PermissionDecision::deny);
    }
    removeSessions(kDemoSession);
    removeSessions(kSelfTestSession);
}

// Status outranks list position: for working, done, waiting the third session is returned. Among
// finished ones the newest updatedAt wins, and a tie keeps the one nearer the front. Idle sessions
// are never chosen, so a list of only those gives nullopt.
std::optional<AgentSession> AgentStore::glanceSession() const
{
    using Status = AgentSession::Status;
    for (const Status wanted : {Status::waiting, Status::working}) {
        for (const AgentSession& session : m_sessions) {
            if (session.status == wanted)
                return session;
        }
    }
    const AgentSession* latest = nullptr;
    for (const AgentSession& session : m_sessions) {
        if (session.status == Status::done && (!latest || session.updatedAt > latest->updatedAt))
            latest = &session;
    }
    return latest ? std::optional<AgentSession>(*latest) : std::nullopt;
}

// Any held prompt wins over the sessions. If one of two prompts is decided, its session goes back
// to working, yet the phase stays waiting until the second is gone.
AgentPhase AgentStore::glancePhase() const
{
    if (!m_pending.isEmpty())
        return AgentPhase::waiting;
    const auto session = glanceSession();
    if (!session)
        return AgentPhase::thinking;
    switch (session->status) {
    case AgentSession::Status::done:
        return AgentPhase::done;
    case AgentSession::Status::waiting:
        return AgentPhase::waiting;
    default:
        break;
    }
    // Reached only for a working session. A phase of done or idle would contradict that status, so
    // thinking is shown instead.
    return session->phase == AgentPhase::done || session->phase == AgentPhase::idle ? AgentPhase::thinking
                                                                                    : session->phase;
}

// QML receives copies whose properties are constant, so a view sees later changes only by reading
// the list again after sessionsChanged.
QVariantList AgentStore::sessionValues() const
{
    QVariantList values;
    for (const AgentSession& session : m_sessions)
        values.append(QVariant::fromValue(session));
    return values;
}

QVariantList AgentStore::pendingValues() const
{
    QVariantList values;
    for (const PendingApproval& approval : m_pending)
        values.append(QVariant::fromValue(approval));
    return values;
}

// An invalid QVariant reaches QML as undefined, so views have to test for it before reading a
// property.
QVariant AgentStore::glanceSessionValue() const
{
    const auto session = glanceSession();
    return session ? QVariant::fromValue(*session) : QVariant();
}
