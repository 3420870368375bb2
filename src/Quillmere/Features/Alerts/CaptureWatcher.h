#pragma once

#include <QObject>

/// Watches for new screen captures and flashes a toast for each.
class CaptureWatcher final : public QObject {
    Q_OBJECT

public:
    static CaptureWatcher& shared();

    /// Starts watching the screenshot folders. Called once at launch.
    void start();

private:
    CaptureWatcher() = default;
};
