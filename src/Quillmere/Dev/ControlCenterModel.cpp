/*
 * Holds the selected tab in one process-wide object that C++ reaches through shared() and QML
 * through create().
 */
#include "Dev/ControlCenterModel.h"

#include <QQmlEngine>

ControlCenterModel& ControlCenterModel::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new ControlCenterModel;
    return *instance;
}

ControlCenterModel* ControlCenterModel::create(QQmlEngine*, QJSEngine*)
{
    // Without this the QML engine would own the object and delete it on its own destruction,
    // leaving shared() with a dangling reference.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void ControlCenterModel::setTab(ControlCenterTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

QStringList ControlCenterModel::tabTitles() const
{
    QStringList titles;
    for (ControlCenterTab tab : ControlCenterTabs::allCases())
        titles.append(ControlCenterTabs::toString(tab));
    return titles;
}
