#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// How an agent's icon is drawn from the icons there are: the agent's own, else its host's,
/// else the placeholder tile; the host's badge only when both exist and the icon is large.
class AgentIconLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Image sources of the agent's and the host's applications; empty when not installed.
    Q_PROPERTY(QString agentSource READ agentSource WRITE setAgentSource NOTIFY changed)
    Q_PROPERTY(QString hostSource READ hostSource WRITE setHostSource NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
    /// The main image; empty means the placeholder tile.
    Q_PROPERTY(QString mainSource READ mainSource NOTIFY changed)
    /// The badge at the bottom trailing corner; empty means none.
    Q_PROPERTY(QString badgeSource READ badgeSource NOTIFY changed)

public:
    using QObject::QObject;

    static constexpr double kBadgeMinimumSize = 28;

    QString agentSource() const { return m_agent; }
    void setAgentSource(const QString& source);
    QString hostSource() const { return m_host; }
    void setHostSource(const QString& source);
    double size() const { return m_size; }
    void setSize(double size);

    QString mainSource() const { return main(m_agent, m_host); }
    QString badgeSource() const { return badge(m_agent, m_host, m_size); }

    static QString main(const QString& agent, const QString& host);
    static QString badge(const QString& agent, const QString& host, double size);

signals:
    void changed();

private:
    QString m_agent;
    QString m_host;
    double m_size = 20;
};
