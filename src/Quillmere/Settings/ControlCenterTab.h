#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The tabs of the settings window, in sidebar order. A namespace, so that QML reaches the
/// cases as `ControlCenterTab.general`; C++ uses `ControlCenterTab::general` through the alias.
namespace ControlCenterTabs {
Q_NAMESPACE
QML_NAMED_ELEMENT(ControlCenterTab)

enum class ControlCenterTab { general, permissions, agents, feedback, playground };
Q_ENUM_NS(ControlCenterTab)

const QList<ControlCenterTab>& allCases();
/// The sidebar title: "General", "Permissions", "Agents", "Feedback", "Playground".
QString toString(ControlCenterTab tab);
/// The tab whose title is exactly `raw` (letter case counts); nothing for any other text.
std::optional<ControlCenterTab> fromString(const QString& raw);

} // namespace ControlCenterTabs

using ControlCenterTabs::ControlCenterTab;
