#pragma once

#include "Settings/ControlCenterTab.h"

#include <QObject>

#include <memory>

class ControlCenterModel;
class QQmlEngine;
class QQuickView;

/// The settings window: one 720 × 560 Qt Quick window on the views' engine, made on its first
/// showing and hidden (not destroyed) when the user closes it. GUI thread only.
class SettingsWindow final : public QObject {
    Q_OBJECT

public:
    /// The window selects its tabs through `model` and loads its view into `engine`, which
    /// must have the model among its instances (Platform::QmlInstances).
    SettingsWindow(ControlCenterModel& model, QQmlEngine& engine, QObject* parent = nullptr);
    ~SettingsWindow() override;

    /// Selects `tab` and brings the window forward, creating it on first use.
    void show(ControlCenterTab tab);
    /// The window once it has been shown; null before.
    QQuickView* view() const { return m_view.get(); }

private:
    ControlCenterModel& m_model;
    QQmlEngine& m_engine;
    std::unique_ptr<QQuickView> m_view;
};
