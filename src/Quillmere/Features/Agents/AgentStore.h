#pragma once

#include "Base/NotchPage.h"
#include "Features/Agents/AgentPhase.h"
#include "NotchCore/AgentEvent.h"
#include "NotchCore/PermissionDecision.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

/// One agent session as its hook events left it.
struct AgentSession {
    Q_GADGET
    Q_PROPERTY(QString id READ sessionId CONSTANT)
    Q_PROPERTY(QString project MEMBER project CONSTANT)
    Q_PROPERTY(QString agent MEMBER agent CONSTANT)
    Q_PROPERTY(QString status READ statusName CONSTANT)
    Q_PROPERTY(QString phase READ phaseName CONSTANT)
    Q_PROPERTY(QString lastActivity MEMBER lastActivity CONSTANT)
    Q_PROPERTY(QString lastPrompt READ lastPromptText CONSTANT)
    Q_PROPERTY(QVariantList todos READ todoValues CONSTANT)
    Q_PROPERTY(int toolCount MEMBER toolCount CONSTANT)
    Q_PROPERTY(QDateTime startedAt MEMBER startedAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt CONSTANT)
    Q_PROPERTY(QString host READ hostText CONSTANT)
    Q_PROPERTY(QStringList recent MEMBER recent CONSTANT)

public:
    /// Raw values are the case names.
    enum class Status { working, waiting, idle, done };

    QString id;
    QString project;
    QString agent;
    Status status = Status::working;
    AgentPhase phase = AgentPhase::idle;
    QString lastActivity;
    std::optional<QString> lastPrompt;
    std::vector<NotchCore::AgentTodo> todos;
    /// Finished tool calls.
    int toolCount = 0;
    QDateTime startedAt;
    QDateTime updatedAt;
    /// The terminal or editor the agent runs in.
    std::optional<QString> host;
    /// Summaries of the last tools started, newest first, at most 6.
    QStringList recent;

    static QString toString(Status status);

    QString sessionId() const { return id; }
    QString statusName() const { return toString(status); }
    QString phaseName() const { return AgentPhases::toString(phase); }
    QString lastPromptText() const { return lastPrompt.value_or(QString()); }
    QString hostText() const { return host.value_or(QString()); }
    /// Each to-do as {id, content, status}; a missing id is an empty text.
    QVariantList todoValues() const;

    friend bool operator==(const AgentSession&, const AgentSession&) = default;
};

/// A permission prompt that an agent holds open until the user decides.
struct PendingApproval {
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString sessionID MEMBER sessionID CONSTANT)
    Q_PROPERTY(QString project MEMBER project CONSTANT)
    Q_PROPERTY(QString tool MEMBER tool CONSTANT)
    Q_PROPERTY(QString summary MEMBER summary CONSTANT)
    Q_PROPERTY(QString detail READ detailText CONSTANT)
    Q_PROPERTY(QDateTime receivedAt MEMBER receivedAt CONSTANT)
    Q_PROPERTY(QString request READ request CONSTANT)

public:
    QUuid id;
    QString sessionID;
    QString project;
    QString tool;
    QString summary;
    /// The tool's input as compact JSON text.
    std::optional<QString> detail;
    QDateTime receivedAt;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    QString detailText() const { return detail.value_or(QString()); }
    /// What the approval card shows: the summary without a leading "<tool>: ", so a
    /// command that itself contains that text is shown whole.
    QString request() const;

    friend bool operator==(const PendingApproval& a, const PendingApproval& b) { return a.id == b.id; }
};

class Prefs;
class QQmlEngine;
class QJSEngine;

namespace Platform {
class Clock;
class SoundPlayer;
} // namespace Platform

/// Everything the coding agents report: their sessions and their held permission prompts.
/// GUI thread only; the hook server hands its calls over to the GUI thread first. The Shell
/// makes one and gives it to the views as the QML singleton AgentStore.
class AgentStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList sessions READ sessionValues NOTIFY sessionsChanged)
    Q_PROPERTY(QVariantList pending READ pendingValues NOTIFY pendingChanged)
    Q_PROPERTY(int attentionCount READ attentionCount NOTIFY attentionCountChanged)
    Q_PROPERTY(QVariant glanceSession READ glanceSessionValue NOTIFY glanceChanged)
    Q_PROPERTY(QString glancePhase READ glancePhaseName NOTIFY glanceChanged)

public:
    using Resolver = std::function<void(NotchCore::PermissionDecision)>;

    /// `clock` stamps sessions and prompts, `sounds` plays "Tink" and "Pop", `prefs` says
    /// whether a prompt asks for the agents page.
    AgentStore(Platform::Clock& clock, Platform::SoundPlayer& sounds, const Prefs& prefs, QObject* parent = nullptr);
    /// The QML singleton: the engine's AgentStore (see Platform::QmlInstances).
    static AgentStore* create(QQmlEngine* engine, QJSEngine*);

    /// Newest session first.
    const QList<AgentSession>& sessions() const { return m_sessions; }
    /// Oldest prompt first.
    const QList<PendingApproval>& pending() const { return m_pending; }
    /// Pending prompts plus waiting sessions.
    int attentionCount() const;

    /// Applies one hook event to its session.
    void record(const NotchCore::AgentEvent& event);
    /// Holds one permission prompt; `resolve` is called at most once, with the user's decision.
    QUuid requestApproval(const NotchCore::AgentEvent& event, Resolver resolve);
    /// Drops the prompt without calling its resolver.
    void expire(const QUuid& id);
    /// The user's answer to a prompt.
    void decide(const PendingApproval& item, NotchCore::PermissionDecision decision);
    Q_INVOKABLE void decide(const QString& approvalId, bool allow);
    /// Removes the session from the list; its prompts stay.
    void dismiss(const AgentSession& session);
    Q_INVOKABLE void dismiss(const QString& sessionId);

    /// Demo hooks: "start", "progress", "permission", "notify", "stop"; other kinds do nothing.
    Q_INVOKABLE void simulate(const QString& kind);
    /// Denies the demo's and the server self-test's prompts and removes both sessions.
    Q_INVOKABLE void clearSimulation();

    /// The session the closed band speaks for: the first waiting, else the first working,
    /// else the latest finished one.
    std::optional<AgentSession> glanceSession() const;
    /// The phase the closed band shows.
    AgentPhase glancePhase() const;

signals:
    /// A prompt arrived and the preferences want its page shown: the Shell opens the active
    /// notch on `page` and keeps it open.
    void openPageRequested(NotchPage page);
    void sessionsChanged();
    void pendingChanged();
    void attentionCountChanged();
    void glanceChanged();

private:
    qsizetype indexOf(const QString& sessionId) const;
    void writeBack(const AgentSession& session);
    void removeSessions(const QString& sessionId);
    void removePending(const QUuid& id);
    void changed(bool sessions, bool pending);

    QVariantList sessionValues() const;
    QVariantList pendingValues() const;
    QVariant glanceSessionValue() const;
    QString glancePhaseName() const { return AgentPhases::toString(glancePhase()); }
    QDateTime now() const;

    Platform::Clock& m_clock;
    Platform::SoundPlayer& m_sounds;
    const Prefs& m_prefs;
    QList<AgentSession> m_sessions;
    QList<PendingApproval> m_pending;
    QHash<QUuid, Resolver> m_resolvers;
    int m_attentionCount = 0;
};
