#pragma once

#include "Dev/ControlCenterTab.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The settings window's model: the selected tab, which outlives the window's closing.
class ControlCenterModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ControlCenterTabs::ControlCenterTab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)

public:
    static ControlCenterModel& shared();
    static ControlCenterModel* create(QQmlEngine*, QJSEngine*);

    ControlCenterTab tab() const { return m_tab; }
    void setTab(ControlCenterTab tab);

    /// The sidebar titles in tab order.
    QStringList tabTitles() const;

signals:
    void tabChanged();

private:
    ControlCenterModel() = default;

    ControlCenterTab m_tab = ControlCenterTab::general;
};
