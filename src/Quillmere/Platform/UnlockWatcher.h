#pragma once

#include <QObject>

namespace Platform {

/// Tells when the user unlocked the screen. GUI thread only.
class UnlockWatcher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Starts listening.
    virtual void start() = 0;

signals:
    /// The screen was unlocked.
    void unlocked();
};

} // namespace Platform
