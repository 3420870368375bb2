/*
 * Turns settings tabs into titles and back: fromString() walks allCases() and compares toString()
 * of each, so the titles are written in one place only.
 */
#include "Settings/ControlCenterTab.h"

namespace ControlCenterTabs {

const QList<ControlCenterTab>& allCases()
{
    // A new tab must be added here and in toString(); one missing from this list gets no sidebar
    // title and is not found by fromString().
    static const QList<ControlCenterTab> cases{ControlCenterTab::general, ControlCenterTab::permissions,
                                               ControlCenterTab::agents, ControlCenterTab::feedback,
                                               ControlCenterTab::playground};
    return cases;
}

QString toString(ControlCenterTab tab)
{
    switch (tab) {
    case ControlCenterTab::general:
        return QStringLiteral("General");
    case ControlCenterTab::permissions:
        return QStringLiteral("Permissions");
    case ControlCenterTab::agents:
        return QStringLiteral("Agents");
    case ControlCenterTab::feedback:
        return QStringLiteral("Feedback");
    case ControlCenterTab::playground:
        return QStringLiteral("Playground");
    }
    return {};
}

std::optional<ControlCenterTab> fromString(const QString& raw)
{
    for (ControlCenterTab tab : allCases()) {
        if (toString(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

} // namespace ControlCenterTabs
