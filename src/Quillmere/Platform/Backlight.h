#pragma once

#include <QObject>

#include <optional>

namespace Platform {

/// The built-in display's brightness. GUI thread only.
class Backlight : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Finds the backlight and starts following it.
    virtual void start() = 0;
    /// Brightness 0 to 1, read afresh; absent without a backlight or when it cannot be read.
    virtual std::optional<double> brightness() = 0;

signals:
    /// The brightness was changed (when the system tells; reading on a brightness key is
    /// what counts).
    void changed();
};

} // namespace Platform
