#pragma once

#include "Features/Agents/AgentPhase.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/GlowPixels.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// What the closed band shows of the coding agents, from the store's glance: the glyph and
/// phase word of the leading side and the status line of the trailing side. GUI thread only.
class AgentGlanceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentStore* store READ store WRITE setStore NOTIFY storeChanged)
    /// The glance phase's raw value; the phase word and the status line are keyed on it.
    Q_PROPERTY(QString phase READ phaseName NOTIFY lookChanged)
    Q_PROPERTY(QColor glyphColor READ glyphColor NOTIFY lookChanged)
    Q_PROPERTY(bool glyphAnimated READ glyphAnimated NOTIFY lookChanged)
    /// A GlowPixels mode: "walk", "pulse" or "done".
    Q_PROPERTY(QString glyphMode READ glyphModeName NOTIFY lookChanged)
    Q_PROPERTY(QString phaseWord READ phaseWord NOTIFY lookChanged)
    Q_PROPERTY(bool shimmering READ shimmering NOTIFY lookChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY lookChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY lookChanged)

public:
    /// Everything the two sides show, from the store's pending prompts and glance.
    struct Look {
        AgentPhase phase = AgentPhase::thinking;
        QColor glyphColor;
        bool glyphAnimated = true;
        GlowPixels::Mode glyphMode = GlowPixels::Mode::walk;
        QString phaseWord;
        bool shimmering = true;
        QString statusText;
        QColor statusColor;

        friend bool operator==(const Look&, const Look&) = default;
    };

    /// `pendingTool` is the tool of the first pending prompt, none when no prompt waits;
    /// `session` is the glance session and `phase` the glance phase.
    static Look look(const std::optional<QString>& pendingTool, const std::optional<AgentSession>& session,
                     AgentPhase phase);

    explicit AgentGlanceModel(QObject* parent = nullptr);

    AgentStore* store() const { return m_store; }
    void setStore(AgentStore* store);

    const Look& current() const { return m_look; }
    QString phaseName() const { return AgentPhases::toString(m_look.phase); }
    QColor glyphColor() const { return m_look.glyphColor; }
    bool glyphAnimated() const { return m_look.glyphAnimated; }
    QString glyphModeName() const { return GlowPixels::toString(m_look.glyphMode); }
    QString phaseWord() const { return m_look.phaseWord; }
    bool shimmering() const { return m_look.shimmering; }
    QString statusText() const { return m_look.statusText; }
    QColor statusColor() const { return m_look.statusColor; }

signals:
    void storeChanged();
    void lookChanged();

private:
    void refresh();

    QPointer<AgentStore> m_store;
    Look m_look;
};
