/*
 * Lists the tabs and maps them to and from their names; fromString() searches allCases() with
 * toString(), so the two directions cannot disagree.
 */
#include "Dev/ControlCenterTab.h"

namespace ControlCenterTabs {

// This order is also the order of the sidebar titles. A tab left out here could not be found by
// fromString().
const QList<ControlCenterTab>& allCases()
{
    static const QList<ControlCenterTab> cases{ControlCenterTab::General, ControlCenterTab::Permissions,
        ControlCenterTab::Agents, ControlCenterTab::Feedback, ControlCenterTab::Playground};
    return cases;
}

QString toString(ControlCenterTab tab)
{
    switch (tab) {
    case ControlCenterTab::General: return QStringLiteral("General");
    case ControlCenterTab::Permissions: return QStringLiteral("Permissions");
    case ControlCenterTab::Agents: return QStringLiteral("Agents");
    case ControlCenterTab::Feedback: return QStringLiteral("Feedback");
    case ControlCenterTab::Playground: return QStringLiteral("Playground");
    }
    return {};
}

// The match is exact, including case: "Agents" is found, "agents" gives nullopt.
std::optional<ControlCenterTab> fromString(const QString& raw)
{
    for (ControlCenterTab tab : allCases()) {
        if (toString(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

} // namespace ControlCenterTabs
