#pragma once

#include <QObject>

/// The system events that flash toasts in the notch.
class SystemAlerts final : public QObject {
    Q_OBJECT

public:
    explicit SystemAlerts(QObject* parent = nullptr) : QObject(parent) { }

    /// Registers the system observers, once per process.
    void start();
};
