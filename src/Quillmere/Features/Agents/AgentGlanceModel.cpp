/*
 * Turns the store's first pending prompt, glance session and glance phase into one comparable
 * value, which the QML properties read. The store's change signals lead to refresh(), which
 * rebuilds the whole value through the static look() and emits only when it differs. Without a
 * store the value is that of the thinking phase with an empty status line.
 */
#include "Features/Agents/AgentGlanceModel.h"

#include "Design/Design.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AgentsPageModel.h"

AgentGlanceModel::Look AgentGlanceModel::look(const std::optional<QString>& pendingTool,
                                              const std::optional<AgentSession>& session, AgentPhase phase)
{
    Look look;
    look.phase = phase;
    look.glyphColor = AgentPhases::statusColor(phase);
    look.glyphAnimated = AgentPhases::animated(phase);
    look.glyphMode = GlowPixels::modeFor(phase);
    look.phaseWord = AgentPhases::label(phase);
    // Waiting is animated as well, but its phase word must not shimmer: thinking gives true here,
    // waiting and done give false.
    look.shimmering = AgentPhases::animated(phase) && phase != AgentPhase::waiting;
    // Outside texts, cut before layout as on the page.
    if (pendingTool)
        look.statusText = AgentsPageModel::shown(QStringLiteral("Allow ") + *pendingTool + QStringLiteral("?"));
    else if (session)
        look.statusText = AgentsPageModel::shown(phase == AgentPhase::done ? session->project : session->lastActivity);
    // Tests the same condition as the text, so a prompt for "Bash" reads "Allow Bash?" in the
    // attention colour even when a session exists.
    look.statusColor = pendingTool ? DS::Accent::attention.color() : DS::N::muted.color();
    return look;
}

AgentGlanceModel::AgentGlanceModel(QObject* parent)
    : QObject(parent), m_look(look(std::nullopt, std::nullopt, AgentPhase::thinking))
{
}

void AgentGlanceModel::setStore(AgentStore* store)
{
    if (store == m_store)
        return;
    // The old store's signals must stop reaching this object, or it would go on causing refreshes.
    // A store destroyed meanwhile reads as null through the QPointer, and Qt has already dropped
    // its connections.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &AgentStore::glanceChanged, this, &AgentGlanceModel::refresh);
        connect(m_store, &AgentStore::pendingChanged, this, &AgentGlanceModel::refresh);
        connect(m_store, &AgentStore::sessionsChanged, this, &AgentGlanceModel::refresh);
    }
    emit storeChanged();
    refresh();
}

void AgentGlanceModel::refresh()
{
    Look next = look(std::nullopt, std::nullopt, AgentPhase::thinking);
    if (m_store) {
        const auto& pending = m_store->pending();
        next = look(pending.isEmpty() ? std::nullopt : std::optional<QString>(pending.first().tool),
                    m_store->glanceSession(), m_store->glancePhase());
    }
    // Several store signals may follow one change; an equal look ends here, so QML does not
    // re-evaluate its bindings for nothing.
    if (next == m_look)
        return;
    m_look = next;
    emit lookChanged();
}
