/*
 * Turns an AgentStore's prompts and sessions into the maps, lists and texts that the agents page
 * binds to. Every change of the store ends in refresh(), which updates the row list, announces new
 * content and starts or stops the one-second ticker. The getters compute their answers from the
 * store at each call, so only the row list and the elapsed text are held here. form() decides
 * which of the three faces shows, and focusIndex() decides which session the focused row, steps
 * and elapsed time speak of.
 */
#include "Features/Agents/AgentsPageModel.h"

#include "Base/MotionTuning.h"
#include "Design/Design.h"
#include "Design/SpringRule.h"
#include "Platform/QmlInstances.h"
#include "Platform/ReduceMotion.h"

#include <QEasingCurve>

#include <algorithm>

using NotchCore::AgentTodo;
using NotchCore::PermissionDecision;

const QColor AgentsPageModel::kCheckGreen = QColor::fromRgbF(0.3f, 0.9f, 0.45f, 1.0f);

namespace {

constexpr qsizetype kRecentShown = 5;

bool isActive(const AgentSession& session)
{
    return session.status == AgentSession::Status::working || session.status == AgentSession::Status::waiting;
}

QVariantMap toMap(const AgentsPageModel::StepRow& row)
{
    // The text is cut only here, so a StepRow still holds it whole.
    return {{QStringLiteral("icon"), row.icon},
            {QStringLiteral("tint"), row.tint},
            {QStringLiteral("text"), AgentsPageModel::shown(row.text)},
            {QStringLiteral("dim"), row.dim}};
}

QString unit(qint64 count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

AgentsPageModel::AgentsPageModel(QObject* parent) : QObject(parent)
{
}

void AgentsPageModel::setClock(Platform::Clock* clock)
{
    m_clock = clock;
    refresh();
}

Platform::Clock* AgentsPageModel::clock() const
{
    // A clock given through setClock() wins over the engine's.
    return m_clock ? m_clock.data() : Platform::QmlInstances::of<Platform::Clock>(this);
}

bool AgentsPageModel::reduceMotion() const
{
    const auto* motion = Platform::QmlInstances::of<Platform::ReduceMotion>(this);
    return motion && motion->isActive();
}

void AgentsPageModel::setStore(AgentStore* store)
{
    if (m_store == store)
        return;
    // Without this the former store would go on refreshing a page that no longer shows it.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &AgentStore::sessionsChanged, this, &AgentsPageModel::refresh);
        connect(m_store, &AgentStore::pendingChanged, this, &AgentsPageModel::refresh);
    }
    emit storeChanged();
    refresh();
}

void AgentsPageModel::refresh()
{
    // The rows come before the signal, so whoever handles contentChanged finds them in step with
    // the other properties.
    m_rows.assign(sessionRows());
    emit contentChanged();
    // The elapsed text keeps itself current only while a session is on show.
    const bool showing = form() == QLatin1String("sessions");
    Platform::Clock* ticks = clock();
    // Refreshes can come often; an active ticker is left alone, since starting it anew each time
    // would keep putting off its next tick.
    if (showing && ticks && !m_ticker.isActive())
        m_ticker = ticks->every(1.0, this, [this] { updateElapsed(); });
    else if (!showing)
        m_ticker.cancel();
    // Brings the text up to date at once instead of at the next tick, and clears it when no
    // session shows.
    updateElapsed();
}

void AgentsPageModel::updateElapsed()
{
    const AgentSession* session = form() == QLatin1String("sessions") ? focusedSession() : nullptr;
    const Platform::Clock* now = clock();
    const QString text = session && now ? elapsedText(session->updatedAt, now->now()) : QString();
    // The ticker fires each second, but from an hour on the text changes at most once a minute, so
    // bindings are woken only for a real change.
    if (text != m_elapsed) {
        m_elapsed = text;
        emit elapsedChanged();
    }
}

QString AgentsPageModel::form() const
{
    if (!m_store)
        return QStringLiteral("empty");
    // Prompts come before sessions: a single pending one hides the session list until it is
    // answered.
    if (!m_store->pending().isEmpty())
        return QStringLiteral("approval");
    if (!m_store->sessions().isEmpty())
        return QStringLiteral("sessions");
    return QStringLiteral("empty");
}

QString AgentsPageModel::emptyDetail()
{
    return QStringLiteral(
        "Install the Claude Code hooks from Settings \u25B8 Agents.\nProgress and approvals show up here.");
}

QVariantMap AgentsPageModel::approval() const
{
    if (!m_store || m_store->pending().isEmpty())
        return {};
    const PendingApproval& item = m_store->pending().first();
    // The first prompt is the one on show, so it is taken off the count: with three pending,
    // moreText() gets 2 and gives "· 2 more waiting".
    return {{QStringLiteral("id"), item.idText()},
            {QStringLiteral("project"), shown(item.project)},
            {QStringLiteral("tool"), shown(item.tool)},
            {QStringLiteral("headline"), shown(headline(item.tool))},
            {QStringLiteral("request"), shown(item.request())},
            {QStringLiteral("moreText"), moreText(int(m_store->pending().size()) - 1)}};
}

bool AgentsPageModel::single() const
{
    return m_store && m_store->sessions().size() == 1;
}

const AgentSession* AgentsPageModel::focusedSession() const
{
    if (!m_store)
        return nullptr;
    const qsizetype index = focusIndex(m_store->sessions());
    // The pointer leads into the store's own list. Use it at once and do not keep it past a change
    // of the store.
    return index < 0 ? nullptr : &m_store->sessions()[index];
}

QString AgentsPageModel::focusId() const
{
    const AgentSession* session = focusedSession();
    return session ? session->id : QString();
}

QVariantMap AgentsPageModel::row(const AgentSession& session, const QString& focus) const
{
    // The id is passed on whole, unlike the outside texts, because dismiss() hands it back to the
    // store and the comparison with the focus needs it exact.
    return {{QStringLiteral("id"), session.id},
            {QStringLiteral("project"), shown(session.project)},
            {QStringLiteral("agent"), shown(session.agent)},
            {QStringLiteral("host"), shown(session.hostText())},
            {QStringLiteral("phase"), session.phaseName()},
            {QStringLiteral("phaseColor"), phaseColor(session.phase)},
            {QStringLiteral("animated"), AgentPhases::animated(session.phase)},
            {QStringLiteral("label"), AgentPhases::label(session.phase)},
            {QStringLiteral("lastActivity"), shown(session.lastActivity)},
            {QStringLiteral("statusLine"), shown(statusLine(session))},
            {QStringLiteral("opacity"), session.id == focus ? 1.0 : 0.7}};
}

QVariantMap AgentsPageModel::focused() const
{
    const AgentSession* session = focusedSession();
    return session ? row(*session, session->id) : QVariantMap();
}

QVariantList AgentsPageModel::sessionRows() const
{
    QVariantList rows;
    if (!m_store)
        return rows;
    // Worked out once for all rows, as finding the focus walks the session list.
    const QString focus = focusId();
    for (const AgentSession& session : m_store->sessions())
        rows.append(row(session, focus));
    return rows;
}

QVariantMap AgentsPageModel::steps() const
{
    const AgentSession* session = focusedSession();
    if (!session)
        return {};
    // To-dos win over recent tools even when none of them gives a row. A session whose to-dos all
    // have an unlisted status has hasTodos true, no rows, and therefore the text of noStepsText().
    const bool hasTodos = !session->todos.empty();
    QVariantList rows;
    for (const StepRow& step : hasTodos ? todoRows(*session) : recentRows(*session))
        rows.append(toMap(step));
    return {{QStringLiteral("hasTodos"), hasTodos},
            {QStringLiteral("header"), hasTodos ? todoHeader(*session) : QString()},
            {QStringLiteral("progress"), todoProgress(*session)},
            {QStringLiteral("heading"), QStringLiteral("Current steps")},
            {QStringLiteral("emptyText"), rows.isEmpty() ? noStepsText(session->status) : QString()},
            {QStringLiteral("rows"), rows}};
}

void AgentsPageModel::decide(bool allow)
{
    if (!m_store || m_store->pending().isEmpty())
        return;
    // A copy, not a reference into pending(), so the item stays valid if the store changes that
    // list while it handles the answer.
    const PendingApproval item = m_store->pending().first();
    m_store->decide(item, allow ? PermissionDecision::allow : PermissionDecision::deny);
}

void AgentsPageModel::dismiss(const QString& sessionId)
{
    if (m_store)
        m_store->dismiss(sessionId);
}

double AgentsPageModel::hoverSeconds(bool reduceMotion, double speed, double bounce)
{
    // Reduce Motion takes a fixed duration, so speed and bounce count only for the spring.
    return reduceMotion ? Springs::hover.reduced.duration
                        : SpringRule::spring(Springs::hover.response, Springs::hover.damping, speed, bounce).response;
}

int AgentsPageModel::hoverMilliseconds() const
{
    const auto* tuning = Platform::QmlInstances::of<MotionTuning>(this);
    const double speed = tuning ? tuning->speed() : MotionTuning::kNeutralSpeed;
    const double bounce = tuning ? tuning->bounce() : MotionTuning::kNeutralBounce;
    // int() drops the fraction, so adding a half rounds to the nearest: 0.2996 s becomes 300.1 and
    // then 300 ms. Without an engine tuning the neutral factors apply.
    return int(hoverSeconds(reduceMotion(), speed, bounce) * 1000.0 + 0.5);
}

int AgentsPageModel::hoverEasing() const
{
    // A critically damped spring settles like an ease-out.
    return reduceMotion() ? QEasingCurve::InOutQuad : QEasingCurve::OutCubic;
}

qsizetype AgentsPageModel::focusIndex(const QList<AgentSession>& sessions)
{
    // Two passes, so that to-dos outweigh list order among active sessions. With a working session
    // without to-dos at 0 and a waiting one with to-dos at 1, the answer is 1; if neither has any,
    // the second pass gives 0.
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (isActive(sessions[i]) && !sessions[i].todos.empty())
            return i;
    }
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (isActive(sessions[i]))
            return i;
    }
    // With no active session the first one is still focused, so a page whose sessions are all done
    // keeps showing steps.
    return sessions.isEmpty() ? -1 : 0;
}

QColor AgentsPageModel::phaseColor(AgentPhase phase)
{
    return AgentPhases::statusColor(phase);
}

QString AgentsPageModel::headline(const QString& tool)
{
    return QStringLiteral("Allow ") + tool + QLatin1Char('?');
}

QString AgentsPageModel::shown(const QString& text)
{
    if (text.size() <= kShownCharacters)
        return text;
    // Lengths count UTF-16 units. A longer text normally keeps 1000 units and gains the ellipsis;
    // if unit 999, counted from 0, is the first half of a pair, only 999 are kept.
    qsizetype cut = kShownCharacters;
    // Never half a surrogate pair.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString AgentsPageModel::moreText(int more)
{
    return more >= 1 ? QStringLiteral("\u00B7 ") + QString::number(more) + QStringLiteral(" more waiting") : QString();
}

QString AgentsPageModel::statusLine(const AgentSession& session)
{
    return AgentPhases::label(session.phase) + QStringLiteral(" \u00B7 ") + session.lastActivity;
}

QList<AgentsPageModel::StepRow> AgentsPageModel::todoRows(const AgentSession& session)
{
    QList<StepRow> rows;
    // Each call walks the whole list for one status, so the order of the three calls below sets
    // the order of the groups, while to-dos within a group keep the session's order.
    const auto add = [&](const char* status, const StepRow& look) {
        for (const AgentTodo& todo : session.todos) {
            if (todo.status != status)
                continue;
            StepRow row = look;
            row.text = QString::fromStdString(todo.content);
            rows.append(row);
        }
    };
    add("in_progress", {QStringLiteral("circle.dotted.circle"), QColor(Qt::white), {}, false});
    add("pending", {QStringLiteral("circle"), DS::N::dotIdle.color(), {}, false});
    add("completed", {QStringLiteral("checkmark.circle.fill"), kCheckGreen, {}, true});
    return rows;
}

QString AgentsPageModel::todoHeader(const AgentSession& session)
{
    const auto completed = std::count_if(session.todos.begin(), session.todos.end(),
                                         [](const AgentTodo& todo) { return todo.status == "completed"; });
    return QStringLiteral("Tasks \u00B7 ") + QString::number(completed) + QStringLiteral(" of ")
        + QString::number(session.todos.size()) + QStringLiteral(" done");
}

double AgentsPageModel::todoProgress(const AgentSession& session)
{
    // Guards the division below, which would otherwise be zero by zero.
    if (session.todos.empty())
        return 0.0;
    const auto completed = std::count_if(session.todos.begin(), session.todos.end(),
                                         [](const AgentTodo& todo) { return todo.status == "completed"; });
    return double(completed) / double(session.todos.size());
}

QList<AgentsPageModel::StepRow> AgentsPageModel::recentRows(const AgentSession& session)
{
    QList<StepRow> rows;
    const qsizetype shown = std::min(session.recent.size(), kRecentShown);
    for (qsizetype i = 0; i < shown; ++i) {
        // Only the newest entry of a working session counts as running. Otherwise that entry gets
        // the check mark too but stays undimmed, as only entries after the first are dim.
        const bool running = i == 0 && session.status == AgentSession::Status::working;
        rows.append(running
                        ? StepRow{QStringLiteral("circle.dotted.circle"), QColor(Qt::white), session.recent[i], false}
                        : StepRow{QStringLiteral("checkmark.circle.fill"), kCheckGreen, session.recent[i], i > 0});
    }
    return rows;
}

QString AgentsPageModel::noStepsText(AgentSession::Status status)
{
    return status == AgentSession::Status::done ? QStringLiteral("All done \u2014 your turn")
                                                : QStringLiteral("No tasks yet");
}

QString AgentsPageModel::elapsedText(const QDateTime& from, const QDateTime& now)
{
    // An update time later than now, as after the clock was set back, counts as the same distance
    // into the past. An invalid time gives "0 sec".
    const qint64 seconds = from.isValid() ? std::abs(from.secsTo(now)) : 0;
    if (seconds < 60)
        return unit(seconds, "sec", "sec");
    if (seconds < 3600) {
        const QString minutes = unit(seconds / 60, "min", "min");
        // A zero second part is left out: 192 seconds give "3 min, 12 sec", 180 give "3 min".
        return seconds % 60 ? minutes + QStringLiteral(", ") + unit(seconds % 60, "sec", "sec") : minutes;
    }
    if (seconds < 86400) {
        const QString hours = unit(seconds / 3600, "hr", "hr");
        // Smaller units are dropped, not rounded: 7500 seconds give "2 hr, 5 min", and 3630 give
        // "1 hr" because the 30 left over make no full minute.
        return (seconds % 3600) / 60 ? hours + QStringLiteral(", ") + unit((seconds % 3600) / 60, "min", "min") : hours;
    }
    const QString days = unit(seconds / 86400, "day", "days");
    // 100800 seconds are one day and 14400 over, hence "1 day, 4 hr"; 88200 leave only half an
    // hour and give "1 day".
    return (seconds % 86400) / 3600 ? days + QStringLiteral(", ") + unit((seconds % 86400) / 3600, "hr", "hr") : days;
}
