#pragma once

#include "Settings/ControlCenterTab.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The settings window's model: the selected tab, which outlives the window's closing. The
/// Shell makes one; the window's view reads it as the QML singleton ControlCenterModel.
class ControlCenterModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ControlCenterTabs::ControlCenterTab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)

public:
    /// QML would make its own default-constructed one in place of the engine's; hence no default.
    explicit ControlCenterModel(QObject* parent) : QObject(parent) { }
    /// The QML singleton: the engine's model (see Platform::QmlInstances).
    static ControlCenterModel* create(QQmlEngine* engine, QJSEngine*);

    ControlCenterTab tab() const { return m_tab; }
    void setTab(ControlCenterTab tab);

    /// The sidebar titles in tab order.
    QStringList tabTitles() const;

signals:
    void tabChanged();

private:
    ControlCenterTab m_tab = ControlCenterTab::general;
};
