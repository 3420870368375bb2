/*
 * Holds the selected settings tab, signals only when a different one is set, and builds the
 * sidebar titles by walking allCases() in its order.
 */
#include "Settings/ControlCenterModel.h"

#include "Platform/QmlInstances.h"

ControlCenterModel* ControlCenterModel::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<ControlCenterModel>(engine);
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
