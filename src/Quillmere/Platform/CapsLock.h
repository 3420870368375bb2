#pragma once

#include <QObject>

namespace Platform {

/// The Caps Lock state of the session's keyboard. isOn() is cheap enough to poll several
/// times a second; a source that hears the changes itself says so (pushesChanges) and
/// emits changed(), so that nobody needs to poll it. GUI thread only.
class CapsLock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether Caps Lock is on; false when it cannot be read.
    virtual bool isOn() = 0;

    /// Whether changed() is emitted on every change from here on (so polling can stop).
    virtual bool pushesChanges() const { return false; }

signals:
    void changed();
};

} // namespace Platform
