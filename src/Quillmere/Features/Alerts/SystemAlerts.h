#pragma once

#include <QObject>

/// The system events that flash toasts in the notch.
class SystemAlerts final : public QObject {
    Q_OBJECT

public:
    static SystemAlerts& shared();

    /// Registers the system observers, once per process.
    void start();

private:
    SystemAlerts() = default;
};
