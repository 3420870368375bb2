#pragma once

#include "Features/Agents/AgentStore.h"
#include "Features/Agents/SessionRowsModel.h"
#include "Platform/Clock.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// What the agents page shows, derived from an AgentStore each time the store changes:
/// the oldest held prompt, else the sessions with one in focus, else the empty state.
/// The page changes the store only through decide() and dismiss(). Made by QML, it takes the
/// clock, Reduce Motion and the motion factors of its engine (Platform::QmlInstances).
/// GUI thread only.
class AgentsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentStore* store READ store WRITE setStore NOTIFY storeChanged)
    /// "approval", "sessions" or "empty".
    Q_PROPERTY(QString form READ form NOTIFY contentChanged)
    /// The shown prompt: id, project, tool, headline, request and moreText.
    Q_PROPERTY(QVariantMap approval READ approval NOTIFY contentChanged)
    /// Whether Allow and Deny have a prompt to answer.
    Q_PROPERTY(bool canDecide READ canDecide NOTIFY contentChanged)
    /// Whether exactly one session is listed, so the focused one is shown alone.
    Q_PROPERTY(bool single READ single NOTIFY contentChanged)
    Q_PROPERTY(QString focusId READ focusId NOTIFY contentChanged)
    /// The focused session as a row (see sessionRows).
    Q_PROPERTY(QVariantMap focused READ focused NOTIFY contentChanged)
    /// One map per session in store order: id, project, agent, host, phase, phaseColor,
    /// animated, label, lastActivity, statusLine, opacity.
    Q_PROPERTY(QVariantList sessionRows READ sessionRows NOTIFY contentChanged)
    /// The same rows as a list that keeps each session's identity, for animated views.
    Q_PROPERTY(SessionRowsModel* rows READ rows CONSTANT)
    /// The focused session's steps: hasTodos, header, progress, heading, emptyText and rows
    /// (icon, tint, text, dim).
    Q_PROPERTY(QVariantMap steps READ steps NOTIFY contentChanged)
    /// Time since the focused session's last update; kept current while a session shows.
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)

public:
    /// One line of the steps card.
    struct StepRow {
        QString icon;
        QColor tint;
        QString text;
        bool dim = false;
        friend bool operator==(const StepRow&, const StepRow&) = default;
    };

    explicit AgentsPageModel(QObject* parent = nullptr);

    AgentStore* store() const { return m_store; }
    void setStore(AgentStore* store);
    /// The clock, for a model made outside QML.
    void setClock(Platform::Clock* clock);

    QString form() const;
    QVariantMap approval() const;
    bool canDecide() const { return m_store && !m_store->pending().isEmpty(); }
    bool single() const;
    QString focusId() const;
    QVariantMap focused() const;
    QVariantList sessionRows() const;
    QVariantMap steps() const;
    SessionRowsModel* rows() { return &m_rows; }
    QString elapsed() const { return m_elapsed; }

    static QString emptySymbol() { return QStringLiteral("sparkles"); }
    static QString emptyTitle() { return QStringLiteral("No agents reporting"); }
    static QString emptyDetail();

    /// Answers the shown prompt; does nothing when none is shown.
    Q_INVOKABLE void decide(bool allow);
    /// Hides one session.
    Q_INVOKABLE void dismiss(const QString& sessionId);

    /// How long the page's timed transitions take: the hover spring's response, or the short
    /// ease of Reduce Motion; read when a transition is made.
    Q_INVOKABLE int hoverMilliseconds() const;
    /// The QML easing type that goes with it.
    Q_INVOKABLE int hoverEasing() const;
    static double hoverSeconds(bool reduceMotion, double speed, double bounce);

    /// The session in focus: the first active one with to-dos, else the first active one,
    /// else the first; -1 for none. Active means working or waiting.
    static qsizetype focusIndex(const QList<AgentSession>& sessions);
    /// The phase colour of this page: thinking is violet here.
    static QColor phaseColor(AgentPhase phase);
    static QString headline(const QString& tool);
    /// "· N more waiting", or empty when no other prompt waits.
    static QString moreText(int more);
    /// What the page lays out of an outside text: stored and answered whole, shown cut.
    static constexpr qsizetype kShownCharacters = 1'000;
    static QString shown(const QString& text);
    static QString statusLine(const AgentSession& session);
    /// In-progress, then pending, then completed to-dos; other statuses are left out.
    static QList<StepRow> todoRows(const AgentSession& session);
    /// "Tasks · C of T done".
    static QString todoHeader(const AgentSession& session);
    static double todoProgress(const AgentSession& session);
    /// The newest five tool summaries.
    static QList<StepRow> recentRows(const AgentSession& session);
    /// The line shown when a session has neither to-dos nor recent tools.
    static QString noStepsText(AgentSession::Status status);
    /// Elapsed time in the short relative style: "5 sec", "3 min, 12 sec", "2 hr, 5 min", "1 day, 4 hr".
    static QString elapsedText(const QDateTime& from, const QDateTime& now);

    static const QColor kCheckGreen;

signals:
    void storeChanged();
    void contentChanged();
    void elapsedChanged();

private:
    const AgentSession* focusedSession() const;
    QVariantMap row(const AgentSession& session, const QString& focus) const;
    void refresh();
    void updateElapsed();
    Platform::Clock* clock() const;
    bool reduceMotion() const;

    QPointer<AgentStore> m_store;
    QPointer<Platform::Clock> m_clock;
    SessionRowsModel m_rows;
    QString m_elapsed;
    Platform::TimerHandle m_ticker;
};
