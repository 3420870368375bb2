#pragma once

#include "NotchCore/AgentActivity.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Raw values are the case names.
using AgentPhase = NotchCore::AgentPhase;

namespace AgentPhases {
/// The phase of a raw value; case-sensitive, so "Thinking" gives none.
std::optional<AgentPhase> fromString(const QString& raw);
QString toString(AgentPhase phase);
/// sRGB at full opacity; waiting is DS.Accent.attention.
QColor color(AgentPhase phase);
/// The colour of a session's status on the agents page and in the closed band: thinking
/// shows in the violet of `DS.N.thinking`, every other phase in its own colour.
QColor statusColor(AgentPhase phase);
/// False exactly for done and idle.
bool animated(AgentPhase phase);
/// The phase word ("Needs input" for waiting).
QString label(AgentPhase phase);
} // namespace AgentPhases

/// AgentPhase for QML, by raw value: AgentPhaseInfo.color("waiting"). An unknown raw value
/// gives an invalid colour, false and an empty label.
class AgentPhaseInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static bool isPhase(const QString& raw);
    Q_INVOKABLE static QColor color(const QString& raw);
    Q_INVOKABLE static bool animated(const QString& raw);
    Q_INVOKABLE static QString label(const QString& raw);
};
